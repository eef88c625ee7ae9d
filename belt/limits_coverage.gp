# The coverage of the four methods' intervals for b = 3 at 90 %, from the
# data that `fcpoisson --coverage --method` writes (b,cl,method,mu,coverage).
# Called by plot.sh with data and out set.

set terminal svg size 1000,620 dynamic font "sans,11" background "white"
set datafile separator ","
set grid lc rgb "#dddddd"
set output out . "/limits_coverage.svg"
set title "Coverage of each method's 90% intervals for a count over a background b = 3"
set xlabel "true signal mean mu"
set ylabel "coverage"
set xrange [0:15]
set yrange [0.85:1.005]
set key bottom right box opaque
method(name) = sprintf("< awk -F, '$3 == \"%s\"' %s/limits_coverage.csv", name, data)
plot method("cls") using 4:5 with lines lw 2.5 lc rgb "#2ca02c" title "CLs upper limit", \
     method("bayes") using 4:5 with lines lw 1 dt 2 lc rgb "black" title "Bayes, flat prior (equal to CLs)", \
     method("rw") using 4:5 with lines lw 1.5 lc rgb "#ff7f0e" title "Roe-Woodroofe", \
     method("fc") using 4:5 with lines lw 1.5 lc rgb "#1f77b4" title "Feldman-Cousins (fixed)", \
     0.9 with lines dt 2 lw 1.5 lc rgb "#d62728" title "90%"
