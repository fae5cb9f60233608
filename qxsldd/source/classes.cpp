// The class pattern's shared members, and the library's only static
// initializer: in class-list order, each class's metaclass holder is
// registered for destruction, then its member chain is built. The holders
// are destroyed in reverse order when the library unloads.
#include "persistentClasses.h"

namespace {

// The metaclass callback the database may call; these classes need none.
void ignoreMetaCallback(void*, uint32_t, const void*, const void*, const void*) {}

// Builds the metaclass once and refreshes its display name on every call;
// the chain comes from the bases, since the class joins no member of its
// own, and only the class that was asked for names it.
template <class Self>
CNeoRecordMember* createMetadata(CNeoRecordMember* members, int classID, const char* className,
                                 const char* displayName) {
  if (!Self::FMetaInited) {
    Self::FMeta.setObject2(new CNeoMetaClass(Self::kClassID, qxsldd::classIdOf<typename Self::tBase>(), className,
                                             Self::FMembers, &Self::New, &ignoreMetaCallback, nullptr, false));
    Self::FMetaInited = true;
  }
  CNeoMetaClassBase* meta = Self::FMeta.get();
  meta->setDisplayName(displayName);
  CNeoRecordMember* chain = Self::tBase::CreateMetadata(CNeoRecordMember::JoinMembers(nullptr, members), classID);
  if (classID == Self::kClassID && chain != nullptr) chain->setName(meta->getDisplayName());
  return chain;
}

}  // namespace

#define QXSL_DEFINE_CLASS(name, base, classID, guidText, displayName)                               \
  name::name() noexcept = default;                                                                  \
  name::~name() = default;                                                                          \
  int name::getClassID() const { return kClassID; }                                                 \
  CNeoRecordMember** name::getMembers() const { return &FMembers; }                                 \
  constinit const OzsGUID name::ID = qxneutral::guidFromText<OzsGUID>(guidText);                         \
  constinit const ClassDataRecord name::ClassData = {                                               \
      &name::ID, kClassID, 0, &base::ClassData, &name::InitializeClass, &name::InitializeInstance}; \
  CNeoRecordMember* name::CreateMetadata(CNeoRecordMember* members, int requestedClassID) {         \
    return createMetadata<name>(members, requestedClassID, #name, displayName);                     \
  }                                                                                                 \
  int name::InitializeClass() {                                                                     \
    FMembers = CreateMetadata(nullptr, kClassID);                                                   \
    return 0;                                                                                       \
  }                                                                                                 \
  void name::New(CNeoSwizzler& out) {                                                               \
    name* object = new name;                                                                        \
    if (out.get() != object) out.assign(object);                                                    \
  }

QXSL_IDENTITY_TABLE(QXSL_DEFINE_CLASS)
#undef QXSL_DEFINE_CLASS

// Definition order is initialization order, and the compiler registers each
// holder's destruction as its definition is reached.
#define QXSL_DEFINE_STATICS(name)           \
  constinit CNeoMetaSwizzler name::FMeta;   \
  constinit bool name::FMetaInited = false; \
  CNeoRecordMember* name::FMembers = name::CreateMetadata(nullptr, name::kClassID);

QXSL_CLASS_LIST(QXSL_DEFINE_STATICS)
#undef QXSL_DEFINE_STATICS
