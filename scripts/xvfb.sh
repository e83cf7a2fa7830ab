#!/bin/sh
# Runs a command under a virtual X server of its own (xvfb-run -a) and exits
# with the command's own status. xvfb-run's status can be its own instead: 5
# when it could not remove its temporary directory once the command had
# ended, which once failed a test whose game had done all it should.
# Usage: xvfb.sh WxHxDEPTH COMMAND [ARGS...]
set -u
screen=${1:?usage: xvfb.sh WxHxDEPTH COMMAND [ARGS...]}
shift
status_file=$(mktemp)
# shellcheck disable=SC2016  # expanded by the inner shell
xvfb-run -a -s "-screen 0 $screen" sh -c '"$@"; echo $? >"$0"' "$status_file" "$@"
server_status=$?
status=$(cat "$status_file")
rm -f "$status_file"
# No status written: the command never ran (the server did not start).
exit "${status:-$server_status}"
