# A level of 4097 rows is one row over the limit, in both phases.
mkdir -p Collections
{
  printf ' # #\n# @ #\n # #\n\n'
  for i in $(seq 4097); do printf '# @ #\n'; done
  printf 'Title: too tall\n\n # #\n# @ #\n # #\n'
} > Collections/big.hsb
cp Collections/big.hsb check.hsb
