# Sourced by the scripts that run tests in a session of their own. A test that cannot run
# (a tool or service missing) is skipped on a developer's machine (exit status 77, which
# CTest counts as skipped) and fails under CI (the environment's CI is true), with the
# same line naming what is missing, so that a green CI run has run every test.

palvo_under_ci() {
  case "${CI:-}" in
    [Tt][Rr][Uu][Ee] | 1 | [Yy][Ee][Ss] | [Oo][Nn]) return 0 ;;
  esac
  return 1
}

# cannot_run <program> <what is missing>
cannot_run() {
  echo "$1: $2" >&2
  if palvo_under_ci; then
    echo "$1: under CI a test that cannot run fails" >&2
    exit 1
  fi
  exit 77
}
