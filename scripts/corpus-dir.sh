# Sourced (not run) by the scripts that use the corpus of real images: sets
# corpus_dir to $SK_CORPUS when that is set, else to shared/corpus beside the
# checkout (../shared/corpus). The tests take the same rule from CMake
# (SK_CORPUS_DIR in tests/CMakeLists.txt). The folder need not exist.
corpus_dir=${SK_CORPUS:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/shared/corpus}
