# Sourced by the screenshot tests.
# check_screenshot FILE WxH LABEL: the file exists, has the window's size and
# is not blank (a frame with felt, cards and text has hundreds of colours, its
# edges being anti-aliased; a blank one has one). Prints why on failure.
check_screenshot() {
  if [ ! -s "$1" ]; then
    echo "FAIL: $3: no screenshot" >&2
    return 1
  fi
  got=$(identify -format '%wx%h' "$1")
  if [ "$got" != "$2" ]; then
    echo "FAIL: $3: screenshot is $got, expected $2" >&2
    return 1
  fi
  colours=$(identify -format '%k' "$1")
  if [ "$colours" -lt 64 ]; then
    echo "FAIL: $3: only $colours colours" >&2
    return 1
  fi
  echo "$1: $got, $colours colours"
}
