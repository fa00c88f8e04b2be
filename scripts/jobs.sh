# Sourced by the scripts that build or run tests: sets korv_jobs, how many
# compilers (and test programs) run at once. KORV_JOBS=N chooses it, e.g.
# KORV_JOBS=2 scripts/demo.sh on a machine that has other work to do; it is
# every core the machine has otherwise.
korv_jobs=${KORV_JOBS:-$(nproc)}
if ! [[ $korv_jobs =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "KORV_JOBS must be a whole number of jobs from 1 up, not '$korv_jobs'" >&2
  exit 2
fi
