// On the host no key is pressed: the wait's look for Ctrl-C finds none.
#pragma once

inline void end_at_ctrl_c() {}
