# A link to the directory itself, one back up to the working directory, a
# dangling link and a FIFO: the walk must end, skip the last two and block on none.
ln -s . Collections/self
ln -s ../.. Collections/sub/up
ln -s nowhere Collections/dangling.hsb
mkfifo Collections/pipe.hsb
