set terminal cgm color solid
set output 'gp_plot_binary.cgm'
set title "Lines, markers, fills"
set label 1 "a label" at 1,0.5
set object 1 polygon from 0,0 to 1,1 to 2,0 to 0,0 fillstyle solid 0.5 fc rgb "#3366cc"
set samples 40
plot [0:6] sin(x) with lines lw 2 lc rgb "red", cos(x) with points pt 7 lc rgb "blue", sin(x)*0.5 with filledcurves y1=0 lc rgb "#20a020"
