// What the module gives the page.
#include "platform/common/display_name.h"
#include "platform/wait.h"
#include "run/run.h"

// Where asyncify keeps the suspended call stack; unused under JSPI.
alignas(16) char asyncify_stack[4096];

extern "C" {

__attribute__((export_name("quibrax_run"))) int web_run() { return quibrax_run(); }

// For the benchmark: the wait itself.
__attribute__((export_name("wait_ms"))) void web_wait_ms(uint32_t ms) { wait_ms(static_cast<uint16_t>(ms)); }

// For the page's screen: how many cells a character of a name takes, by
// the same table that fitted the name.
__attribute__((export_name("display_width"))) int32_t web_display_width(uint32_t c) { return common_display_width(c); }

__attribute__((export_name("asyncify_stack"))) char* web_asyncify_stack() { return asyncify_stack; }
__attribute__((export_name("asyncify_stack_size"))) uint32_t web_asyncify_stack_size() {
    return sizeof asyncify_stack;
}
}
