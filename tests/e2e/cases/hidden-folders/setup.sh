# A version-control folder inside Collections, made here since git keeps no
# folder named .git: its level is the check file's first, which would then
# match instead of being unique.
mkdir -p Collections/.git/objects
printf ' # # # # #\n# @ $ . #\n #   $ . #\n  # # # #\n' > Collections/.git/levels.hsb
cp Collections/.git/levels.hsb Collections/.git/objects/pack.hsb
