# A small technical drawing for the viewer: a mounting bracket in plan view with its holes,
# centre lines, dimensions and a title block. Run `gnuplot bracket.gp` here to make bracket.cgm.
set terminal cgm color solid "Helvetica" 10
set output 'bracket.cgm'
unset key
unset border
unset xtics
unset ytics
set size ratio -1
set xrange [-10:150]
set yrange [-25:95]

# The plate, its cut-out and the mounting holes.
set object 1 polygon from 0,0 to 120,0 to 120,40 to 80,70 to 0,70 to 0,0 \
    fillstyle solid 0.15 border lc rgb "black" lw 2 fc rgb "#9fb6cd"
set object 2 rectangle from 30,25 to 60,45 fillstyle empty border lc rgb "black" lw 2
set object 3 circle at 15,15 size 6 fillstyle empty border lc rgb "black" lw 2
set object 4 circle at 105,15 size 6 fillstyle empty border lc rgb "black" lw 2
set object 5 circle at 15,55 size 6 fillstyle empty border lc rgb "black" lw 2

# Centre lines of the holes.
set style line 10 lc rgb "#c03030" lw 1 dt 4
set arrow 1 from 5,15 to 115,15 nohead ls 10
set arrow 2 from 15,5 to 15,65 nohead ls 10
set arrow 3 from 105,5 to 105,25 nohead ls 10

# Dimensions.
set arrow 4 from 0,-8 to 120,-8 heads size 2,20 lc rgb "black"
set label 1 "120" at 60,-12 center
set arrow 5 from 130,0 to 130,40 heads size 2,20 lc rgb "black"
set label 2 "40" at 133,20 left
set arrow 6 from -6,0 to -6,70 heads size 2,20 lc rgb "black"
set label 3 "70" at -8,35 right
set label 4 "3 x DIA 12" at 22,62 left

# Title block.
set object 6 rectangle from 85,75 to 148,93 fillstyle empty border lc rgb "black" lw 1
set label 5 "MOUNTING BRACKET" at 116,88 center
set label 6 "PLATE 4 mm  SCALE 1:1" at 116,80 center
set title "Mounting bracket, plan view"

plot NaN notitle
