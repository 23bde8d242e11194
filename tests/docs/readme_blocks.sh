#!/usr/bin/env bash
# README.md stays pasteable: every fenced block says what it holds (sh for
# commands to paste, text for output, bat for Windows commands), no indented
# code block hides among the paragraphs, and no sh block copies a prompt or
# leaves the shell in another folder (a block that works elsewhere goes there
# in a subshell), so that every block runs from the top of the source tree.
# The test command that .ci/run runs is one of the commands, and exactly one
# block installs the programs: pasted in order, a second install (into
# /usr/local after the package, say) would hide the first.
#   readme_blocks.sh README.md
set -u
readme=$1
awk '
  function fail(message) { print FILENAME ":" NR ": " message; failed = 1 }
  /^```/ {
    if (!inside) {
      kind = substr($0, 4)
      if (kind != "sh" && kind != "text" && kind != "bat") fail("a block without sh, text or bat")
      inside = 1
      if (kind == "sh") shBlocks++
    } else {
      if ($0 != "```") fail("a closing fence with text after it")
      inside = 0
    }
    previousBlank = 0
    next
  }
  inside && kind == "sh" {
    if ($0 ~ /^(\$|#|>) /) fail("a prompt copied with the command: " $0)
    line = $0
    # What runs in a subshell cannot move the shell.
    while (line ~ /\([^()]*\)/) gsub(/\([^()]*\)/, "", line)
    if (line ~ /(^|[;&|[:space:]])(cd|pushd|popd)([[:space:]]|$)/) {
      fail("a command that leaves the shell in another folder: " $0)
    }
    if ($0 ~ /(^|[;&|[:space:]])cmake --workflow --preset dev([[:space:]]*($|[;&|]))/) testCommand = 1
    if ($0 ~ /cmake --install|dpkg (-i|--install)|apt-get install [^;&|]*\.deb/) {
      if (installBlock != "" && installBlock != shBlocks) {
        fail("a second block that installs the programs (the first is sh block " installBlock ")")
      }
      installBlock = shBlocks
    }
    next
  }
  !inside && previousBlank && /^    [^ -*|]/ && !inList { fail("an indented code block: " $0) }
  !inside {
    if ($0 ~ /^[-*] |^[0-9]+\. /) inList = 1
    else if ($0 !~ /^ / && $0 != "") inList = 0
    previousBlank = ($0 == "")
  }
  END {
    if (inside) fail("a block left open")
    if (shBlocks == 0) fail("no sh block at all")
    if (!testCommand) fail("no sh block runs the test command, cmake --workflow --preset dev")
    if (installBlock == "") fail("no sh block installs the programs")
    exit failed
  }
' "$readme"
