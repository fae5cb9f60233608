#ifndef QXIVI_TESTING_H
#define QXIVI_TESTING_H
/* Test control of the IVI engine stand-in. Never included by product code. */

#include "qxivi/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sessions created and not yet disposed of, in the whole process. */
QXIVI_API ViUInt32 qxivi_testLiveSessionCount(void);

#ifdef __cplusplus
}
#endif

#endif /* QXIVI_TESTING_H */
