// The clock and the sleep of the shared wait: performance.now() and the
// page's timers, which browsers clamp, and throttle while the page is
// hidden; the shared wait makes up for both against its one deadline.
#include "platform/common/backend.h"
#include "platform/web/imports.h"

int64_t backend_now_us() { return static_cast<int64_t>(web_now_us()); }
bool backend_sleep_us(int64_t us) { return web_sleep_us(static_cast<double>(us)) != 0; }
