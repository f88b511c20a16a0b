// Pacing of the Windows wait. Usage: quibrax_bench.exe (under Wine: wine quibrax_bench.exe)
#include <stdio.h>

#include "bench/pacing.h"

int main() {
    double paced = pacing_ratio(2000, false);
    double naive = pacing_ratio(2000, true);
    printf("pacing, 2000 steps of 1 ms: paced %.5f, naive Sleep(1) per step %.5f (elapsed / scheduled)\n",
           paced, naive);
    return 0;
}
