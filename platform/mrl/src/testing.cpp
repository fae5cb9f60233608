/*
 * Lets tests steer and inspect the simulated runtime through its one shared state. Seeding,
 * scripting and failure calls write into that state, where the simulation finds them; the query
 * calls read back what it left there. The functions that touch the state hold its lock while they
 * do, and queries copy the results into standard types before letting go, so a caller keeps a
 * snapshot that later activity cannot change. Primitives are looked up by runtime primitive ID
 * across the listed runtimes.
 */
#include "qxmrl/testing.h"

#include <cstring>

#include "runtime.h"
#include "state.h"

namespace qxmrl_test {

namespace {

using qxmrl::tState;

std::string text(const qxmrl::tText& t) { return std::string(t.c_str(), t.size()); }

tDeployedSettings toTest(const qxmrl::tDecoded& d, const char* supervisor, uint32_t environmentKind,
                         const qxmrl::tText& environmentName) {
  tDeployedSettings r;
  // One assignment copies the plain words that both types share, so a word added to that base
  // needs no change here, while each text or list needs a line of its own below.
  static_cast<tSettingsWords&>(r) = d;
  // Assigning a null pointer to a std::string is undefined, so a missing name becomes an empty
  // one.
  r.supervisor = supervisor != nullptr ? supervisor : "";
  r.environmentKind = environmentKind;
  r.environmentName = text(environmentName);
  r.identifier = tIdentifier{d.identifierDevice, text(d.identifierClass), d.identifierInstance};
  r.scanList.assign(d.scanList.begin(), d.scanList.end());
  r.dispatcherName = text(d.dispatcherName);
  r.dmaAttributes.assign(d.dmaAttributes.begin(), d.dmaAttributes.end());
  r.dmaWords.assign(d.dmaWords.begin(), d.dmaWords.end());
  r.bytes.assign(d.bytes.begin(), d.bytes.end());
  return r;
}

void addScript(const nQXORB100::tGUID& device, bool primitive, uint32_t key, const std::string& supervisor,
               const tReply& reply) {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  s.scripts.push_back(qxmrl::tScript{device, primitive, key, qxmrl::tText(supervisor.c_str()), reply.code,
                                     qxmrl::tVector<uint8_t>(reply.output.begin(), reply.output.end()), reply.times});
}

}  // namespace

void reset() {
  tState& s = qxmrl::state();
  // A single lock spans all the steps, so no other thread that takes it sees old scripts beside a
  // fresh catalogue.
  qxmrl::tLock lock(s);
  qxmrl::forgetDevices(s);
  s.scripts.clear();
  s.events.clear();
  for (auto& f : s.failures) f = qxmrl::tFailure();
  qxmrl::resetCatalogue(s);
  s.regi = qxmrl::tRegiState();
  s.illegalTransitions = 0;
}

bool seedEEPROM(const nQXORB100::tGUID& device, uint32_t address, const std::vector<uint8_t>& bytes) {
  // Checked before the image is looked up, so a refused range changes nothing. A range that ends
  // exactly at kEEPROMSize is accepted.
  if (static_cast<uint64_t>(address) + bytes.size() > kEEPROMSize) return false;
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  auto& image = qxmrl::deviceImage(s, device);
  if (!bytes.empty()) std::memcpy(image.data() + address, bytes.data(), bytes.size());
  return true;
}

std::vector<uint8_t> readEEPROM(const nQXORB100::tGUID& device, uint32_t address, uint32_t length) {
  // The sum needs 64 bits: address 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and pass. A
  // refused range gives an empty result, just as length 0 does.
  if (static_cast<uint64_t>(address) + length > kEEPROMSize) return {};
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  auto& image = qxmrl::deviceImage(s, device);
  return std::vector<uint8_t>(image.data() + address, image.data() + address + length);
}

std::vector<uint8_t> readWorkingCopy(uint32_t runtimePrimitiveID, uint32_t address, uint32_t length) {
  if (static_cast<uint64_t>(address) + length > kEEPROMSize) return {};
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  for (qxmrl::tSimulatedRuntime* runtime : s.runtimes) {
    qxmrl::tPrimitive* p = runtime->find(runtimePrimitiveID);
    // A primitive without a working copy does not end the search; a later runtime may hold the
    // same ID with one.
    if (p == nullptr || !p->hasCopy) continue;
    return std::vector<uint8_t>(p->copy.data() + address, p->copy.data() + address + length);
  }
  return {};
}

void scriptControl(const nQXORB100::tGUID& device, uint32_t code, const tReply& reply) {
  addScript(device, false, code, "", reply);
}

void scriptPrimitive(const nQXORB100::tGUID& device, const std::string& supervisor, uint32_t operation,
                     const tReply& reply) {
  addScript(device, true, operation, supervisor, reply);
}

void failCall(tCall call, int32_t code, uint32_t times) {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  // Replaces what was set for this call, so counts do not add up: 2 failures followed by a request
  // for 1 leave 1.
  s.failures[static_cast<size_t>(call)] = qxmrl::tFailure{code, times};
}

void setClientClass(uint32_t productNumber, const std::string& className) {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  // An existing entry is renamed in place and only an unknown number is appended, so this function
  // never adds a second entry for a product number.
  for (auto& entry : qxmrl::catalogue(s)) {
    if (entry.productNumber == productNumber) {
      entry.className = className.c_str();
      return;
    }
  }
  qxmrl::catalogue(s).push_back(qxmrl::tCatalogueEntry{productNumber, qxmrl::tText(className.c_str())});
}

void removeClientClass(uint32_t productNumber) {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  auto& c = qxmrl::catalogue(s);
  for (auto it = c.begin(); it != c.end(); ++it) {
    if (it->productNumber == productNumber) {
      // Erasing invalidates the iterator, so the loop has to end here.
      c.erase(it);
      return;
    }
  }
}

void resetCatalogue() {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  qxmrl::resetCatalogue(s);
}

// An unknown product number gives an empty string, which looks the same as an entry with an empty
// class name.
std::string clientClass(uint32_t productNumber) {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  for (const auto& entry : qxmrl::catalogue(s)) {
    if (entry.productNumber == productNumber) return text(entry.className);
  }
  return "";
}

std::vector<tEvent> events() {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  std::vector<tEvent> result;
  result.reserve(s.events.size());
  for (const qxmrl::tEventRecord& r : s.events) {
    tEvent e;
    static_cast<tEventHead&>(e) = r;
    e.supervisor = text(r.supervisor);
    e.environmentName = text(r.environmentName);
    e.input.assign(r.input.begin(), r.input.end());
    e.payload.assign(r.payload.begin(), r.payload.end());
    // Without recorded settings the event's field stays as tEvent creates it.
    if (r.hasSettings) {
      e.settings = toTest(r.settings, r.supervisor.c_str(), r.environmentKind, r.environmentName);
    }
    result.push_back(std::move(e));
  }
  return result;
}

void clearEvents() {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  s.events.clear();
}

std::optional<tDeployedSettings> deployedSettings(uint32_t runtimePrimitiveID) {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  for (qxmrl::tSimulatedRuntime* runtime : s.runtimes) {
    qxmrl::tPrimitive* p = runtime->find(runtimePrimitiveID);
    // The first runtime that knows the ID decides. The settings are converted while the lock is
    // held, because p points into the shared state.
    if (p != nullptr) return toTest(p->decoded, p->supervisorName.c_str(), p->environmentKind, p->environmentName);
  }
  return std::nullopt;
}

std::optional<tPrimitiveState> primitiveState(uint32_t runtimePrimitiveID) {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  for (qxmrl::tSimulatedRuntime* runtime : s.runtimes) {
    qxmrl::tPrimitive* p = runtime->find(runtimePrimitiveID);
    if (p != nullptr) return p->state;
  }
  return std::nullopt;
}

uint64_t illegalTransitions() {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  return s.illegalTransitions;
}

// Takes no lock itself, since holding one would change the answer.
bool lockHeldByThisThread() { return qxmrl::tLock::depth() > 0; }

tHeld held() {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  tHeld result{};
  for (const qxmrl::tDevice& d : s.devices) {
    ++result.devices;
    // Devices can be listed without image memory or a bound proxy, so three devices of which one
    // has an image count as 3 and 1.
    if (d.image.data() != nullptr) ++result.images;
    if (d.boundProxy != nullptr) ++result.boundProxies;
  }
  result.events = s.events.size();
  result.regiCommands = s.regi.records.size();
  return result;
}

tLiveObjects liveObjects() {
  tState& s = qxmrl::state();
  qxmrl::tLock lock(s);
  int ids = 0;
  // Primitive IDs are summed over the runtimes, while the proxy count is a number the state keeps
  // itself.
  for (qxmrl::tSimulatedRuntime* runtime : s.runtimes) ids += static_cast<int>(runtime->ids.size());
  return tLiveObjects{static_cast<int>(s.runtimes.size()), static_cast<int>(s.changeLists.size()), s.proxies, ids};
}

}  // namespace qxmrl_test
