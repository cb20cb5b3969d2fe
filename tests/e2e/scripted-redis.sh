# Sourced by a setup: starts the native scripted server (built by the native
# preset) with the given arguments, stops it at the end, and names it in the
# editor's settings file. $1 of the setup is the editor's folder.
scripted_redis() {
    local folder="$1"
    shift
    local tool="$root/build/native/tests/support/redis/scripted-redis"
    if [ ! -x "$tool" ]; then
        echo "e2e: $tool is missing (the native preset builds it)"
        exit 1
    fi
    "$tool" "$@" > "$folder/scripted-redis.out" 2>&1 &
    local pid=$!
    cleanup+=("kill $pid")
    local port=""
    for _ in $(seq 200); do
        port=$(awk '$1 == "port" { print $2 }' "$folder/scripted-redis.out")
        [ -n "$port" ] && break
        sleep 0.05
    done
    [ -n "$port" ] || { echo "e2e: the scripted server did not start"; exit 1; }
    settings_name_server "127.0.0.1:$port"
}
