# Sourced by the scripts that play the whole show: sets SHOW_LENGTH_S to the
# show's length in whole seconds, read from the program's own constant
# (SHOW_END_TIME in src/core/show_timeline.hpp), and stops the script that
# sources it when that line cannot be read.
SHOW_LENGTH_S=$(sed -n 's/^inline constexpr float SHOW_END_TIME = \([0-9][0-9]*\)\.0f;.*$/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../src/core/show_timeline.hpp")
if [[ -z $SHOW_LENGTH_S ]]; then
  echo "show-length.sh: no whole number of seconds in SHOW_END_TIME of src/core/show_timeline.hpp" >&2
  exit 1
fi
