// Elapsed over scheduled time for `steps` waits of 1 ms: through the
// program's own wait, or (naive) one plain system sleep per step.
#pragma once

double pacing_ratio(int steps, bool naive);
