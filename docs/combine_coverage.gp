# The coverage of the 90 % intervals against the true mu: two channels,
# b = (1, 2), w = (1, 1), and the single channel that carries all their
# signal and background, b = 3, w = 2; mu every 0.01 (the curves jump
# where an interval's end lies, and a grid of 0.01 draws them, nothing
# more).
# gnuplot -e "data='docs/combine_coverage.csv'; out='docs'" docs/combine_coverage.gp
# with docs/combine_coverage.csv from `build/bench/combine_coverage_curve` (seconds).

set terminal svg size 1000,600 dynamic font "sans,11" background "white"
set datafile separator ","
set grid lc rgb "#dddddd"
set key bottom right box opaque
set output out . "/combine_coverage.svg"
set title "Coverage of the 90% Feldman-Cousins intervals: two channels, b = (1, 2), against one with b = 3, w = 2"
set xlabel "true signal strength mu"
set ylabel "coverage"
set xrange [0:4]
set yrange [0.88:1.0]
plot data using 1:3 with steps lw 1.2 lc rgb "#1f77b4" title "one channel, b = 3, w = 2", \
     data using 1:2 with steps lw 1.2 lc rgb "#d62728" title "two channels, b = (1, 2), w = (1, 1)", \
     0.9 with lines dt 2 lc rgb "#555555" title "cl = 0.9"
