#!/usr/bin/env bash
# Prints how many times longer than on a quiet four-core machine a test script's wait may take
# here, a whole number from 1 to 4, reckoned as tests/support/test_cores.h does: fewer cores
# for this process (its affinity: taskset counts) and more runnable work per core of the
# machine stretch it. KIVO_TEST_TIME_SCALE (1 to 10) overrides it. A limit only bounds a wait
# for an event, so a longer one never slows a script down when things work.
awk -v forced="${KIVO_TEST_TIME_SCALE:-}" -v cores="$(nproc)" -v all="$(nproc --all)" \
    -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
        if (forced + 0 >= 1) {
            s = forced + 0; if (s > 10) s = 10
        } else {
            s = 4 / (cores > 0 ? cores : 1); if (s < 1) s = 1
            perCore = load / (all > 0 ? all : 1); if (perCore > 1) s *= perCore
            if (s > 4) s = 4
        }
        r = int(s); if (r < s) r++
        print r
    }'
