# Sourced by the scripts that start the real program on a seeded store (cold-start.sh,
# resident-memory.sh): checks the two programs and gives the run a home, data, settings and
# documents folder of its own, removed at exit, and a server address where nothing answers, so a
# signed-in start that tries the network fails fast, as offline. Expects `build`; sets `app`,
# `seed` and `work`.
app=$build/src/zelvant
seed=$build/bench/seed_store
for f in "$app" "$seed"; do [ -x "$f" ] || { echo "missing $f (build it first)" >&2; exit 2; }; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/data" "$work/config" "$work/docs"
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export KEYRING_PASSWORD=$(head -c 18 /dev/urandom | base64)
export ZELVANT_DOCUMENTS_DIR=$work/docs
export ZELVANT_API_BASE=http://127.0.0.1:9/api/v1/
