# Sourced (not run) by the scripts that use the corpus of real images: sets
# corpus_dir to $SK_CORPUS when that is set (a relative path is taken from
# the checkout), else to shared/corpus beside the checkout (../shared/corpus).
# The build takes the same rule (SK_CORPUS_DIR in the top-level
# CMakeLists.txt). The folder need not exist.
corpus_checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case ${SK_CORPUS:-} in
  "") corpus_dir=$(cd "$corpus_checkout/.." && pwd)/shared/corpus ;;
  /*) corpus_dir=$SK_CORPUS ;;
  *) corpus_dir=$corpus_checkout/$SK_CORPUS ;;
esac
unset corpus_checkout
