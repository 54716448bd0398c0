#!/usr/bin/env bash
# Runs ctest with the arguments given, its whole output kept in the log file
# named first, and prints the summary, the tests that failed once and, when
# the run failed, each failed test's output. A test that fails is run once
# more (the end-to-end tests drive X servers, window managers and Wine, whose
# timing a busy machine can upset); one that fails twice fails the run.
# Exit status: ctest's.
set -uo pipefail
log=$1; shift
ctest --output-on-failure --repeat until-pass:2 "$@" >"$log" 2>&1
status=$?
failed='Test +#[0-9]+: .*\*\*\*(Failed|Exception|Timeout)'
if [ $status -ne 0 ]; then
  echo "-- output of the failed tests (all of it in $log):"
  awk -v failed="$failed" '$0 ~ failed { show = 1 } /^ +Start +[0-9]+:/ { show = 0 } show' "$log" | head -n 400
fi
grep -E "$failed" "$log" | sed -E 's/^ *([0-9]+\/[0-9]+ )?//; s/ \.+.*$//; s/^/-- failed once: /' | sort -u | head -n 40
grep -E 'tests passed|Total Test time' "$log"
sed -n '/The following tests FAILED/,$p' "$log"
exit $status
