# Hidden and system attributes, set with the platform's own tool: such files
# and directories are skipped, even when an argument names them.
wine attrib +h 'Collections\hidden.hsb'
wine attrib +s 'Collections\system.hsb'
wine attrib +h 'Collections\hiddendir'
wine attrib +s 'Collections\sysdir'
