# Hidden and system attributes, set with the platform's own tool: such files
# and directories are skipped, even when an argument names them. The tests
# hand setup scripts the emulator (the build's wine wrapper).
"$KROVANE_EMULATOR" attrib +h 'Collections\hidden.hsb'
"$KROVANE_EMULATOR" attrib +s 'Collections\system.hsb'
"$KROVANE_EMULATOR" attrib +h 'Collections\hiddendir'
"$KROVANE_EMULATOR" attrib +s 'Collections\sysdir'
