# The coverage of the 90 % intervals against the true mu for a count with
# eff = 1 +- 0.2 (Gaussian) and b = 0: the known-efficiency coverage on a
# fine grid, and the coverage with the estimate drawn about the truth.
# gnuplot -e "known='known.csv'; nuisance='docs/nuisance_coverage.csv'; out='docs'" docs/nuisance_coverage.gp
# with known.csv from `build/bench/nuisance_coverage_curve known` (a second)
# and the uncertain points kept in docs/nuisance_coverage.csv, from
# `build/bench/nuisance_coverage_curve 0.25 0.5 ...` (a minute for the curve).

set terminal svg size 1000,600 dynamic font "sans,11" background "white"
set datafile separator ","
set grid lc rgb "#dddddd"
set key bottom right box opaque
set output out . "/nuisance_coverage.svg"
set title "Coverage of the 90% intervals against the true mu, b = 0: efficiency known, and 1 +- 0.2"
set xlabel "true signal mean mu"
set ylabel "coverage"
set xrange [0:6]
set yrange [0.85:1.0]
plot known using 1:2 with lines lw 1.2 lc rgb "#1f77b4" title "efficiency known (= 1)", \
     nuisance using 1:2 with linespoints lw 2 pt 7 ps 0.6 lc rgb "#d62728" title "efficiency 1 +- 0.2, integrated out", \
     0.9 with lines dt 2 lc rgb "#555555" title "cl = 0.9"
