# Sourced by the scripts that build and test through the presets, which fix
# no number of jobs: as many build and test jobs as there are processors,
# unless the caller chose (CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
