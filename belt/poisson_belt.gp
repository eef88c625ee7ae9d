# The Poisson belt for b = 3 at 90 % and its coverage, from the data that
# `fcpoisson` writes. Called by plot.sh with data and out set, and n0 and
# its interval's ends (lower, upper) for the count marked.

set terminal svg size 1000,760 dynamic font "sans,11" background "white"
set datafile separator ","
set grid lc rgb "#dddddd"
set key top left box opaque

# Acceptance sets: for each mu, the counts n1..n2, a bar from n1 - 0.4
# to n2 + 0.4; the interval of the measured n0 across them.
set output out . "/poisson_belt.svg"
set title sprintf("Feldman-Cousins belt for a Poisson count, b = 3, 90%% confidence level; the interval for n0 = %d is [%.2f, %.2f]", n0, lower, upper)
set xlabel "measured count n"
set ylabel "true signal mean mu"
set xrange [-0.5:20.5]
set yrange [0:15]
set xtics 1
set arrow 1 from n0, lower to n0, upper nohead lw 4 lc rgb "#d62728" front
plot data . "/acceptance.csv" every ::1 using ($4 - 0.4):3:($5 - $4 + 0.8):(0) with vectors nohead lw 1.2 lc rgb "#1f77b4" title "acceptance set at mu", \
     NaN with lines lw 4 lc rgb "#d62728" title sprintf("interval for n0 = %d", n0)
unset arrow 1

# Coverage: the summed P(n | mu + b) of the n whose interval holds mu, on
# a fine grid, fixed and raw, with the limits at the change points.
set output out . "/poisson_coverage.svg"
set title "Coverage of the b = 3, 90% intervals against the true mu"
set xlabel "true signal mean mu"
set ylabel "coverage"
set xrange [0:15]
set yrange [0.885:0.97]
set xtics auto
set key bottom right box opaque
plot data . "/coverage_raw.csv" every ::1 using 3:4 with lines lw 1 lc rgb "#999999" title "raw upper ends", \
     data . "/coverage.csv" every ::1 using 3:4 with lines lw 1.5 lc rgb "#1f77b4" title "upper ends fixed", \
     data . "/coverage_steps.csv" every ::1 using 3:4 with points pt 7 ps 0.35 lc rgb "black" title "just below and above a change", \
     data . "/coverage_steps.csv" every ::1 using 3:5 with points pt 7 ps 0.35 lc rgb "black" notitle, \
     0.9 with lines dt 2 lw 1.5 lc rgb "#d62728" title "90%"
