#!/usr/bin/env bash
# ./run.sh demo  - install what is missing, build, start the local cloud and the client
#                  (--fresh: the local cloud forgets what users changed in earlier runs)
# ./run.sh test  - install what is missing, build, run the whole test suite
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${KVS_BUILD_DIR:-$ROOT/build}"
RUNDIR="$ROOT/.run"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libqt5svg5-dev
  qtmultimedia5-dev libqt5multimedia5-plugins libqt5opengl5-dev libqt5sql5-sqlite
  libcurl4-openssl-dev libssl-dev openssl libjsoncpp-dev libgoogle-glog-dev libx11-dev
  libcpp-httplib-dev mosquitto libmosquitto-dev sqlite3
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev zlib1g-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 fonts-noto-cjk ca-certificates procps
)

log() { printf '[run.sh] %s\n' "$*" >&2; }

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# Builds the named targets, or everything.
build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$BUILD" -j "$(nproc)" --target "$@"
  else
    cmake --build "$BUILD" -j "$(nproc)"
  fi
}

# Local test CA and a loopback server certificate signed by it.
make_ca() {
  local dir="$RUNDIR/certs"
  mkdir -p "$dir"
  # A certificate from before the object-store hosts is made anew.
  if [ ! -f "$dir/ca.pem" ] || [ ! -f "$dir/server.pem" ] || ! grep -q oss-china "$dir/server.ext" 2>/dev/null; then
    log "creating the local test CA"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=KVS local test CA" \
      -keyout "$dir/ca.key" -out "$dir/ca.pem" >/dev/null 2>&1
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
      -keyout "$dir/server.key" -out "$dir/server.csr" >/dev/null 2>&1
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost,DNS:*.localhost,DNS:*.oss-china.localhost,DNS:*.oss-europe.localhost,DNS:*.oss-america.localhost,DNS:*.oss-singapore.localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
      > "$dir/server.ext"
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
      -days 3650 -extfile "$dir/server.ext" -out "$dir/server.pem" >/dev/null 2>&1
    chmod 600 "$dir"/*.key
  fi
}

# The signing key shared by the client and the local cloud, made once per checkout.
app_key() {
  mkdir -p "$RUNDIR"
  if [ ! -s "$RUNDIR/app_key" ]; then
    cat /proc/sys/kernel/random/uuid > "$RUNDIR/app_key"
    chmod 600 "$RUNDIR/app_key"
  fi
  cat "$RUNDIR/app_key"
}

# Application key and security blob of the device-cloud platform's initialisation, made once per checkout.
iot_app_key() {
  mkdir -p "$RUNDIR"
  if [ ! -s "$RUNDIR/iot_app_key" ]; then
    printf '%08d\n' "$(( $(od -An -N4 -tu4 /dev/urandom) % 100000000 ))" > "$RUNDIR/iot_app_key"
    chmod 600 "$RUNDIR/iot_app_key"
  fi
  cat "$RUNDIR/iot_app_key"
}

iot_security_blob() {
  mkdir -p "$RUNDIR"
  if [ ! -s "$RUNDIR/iot_security_blob" ]; then
    openssl rand -base64 258 | tr -d '\n' > "$RUNDIR/iot_security_blob"
    printf '\n' >> "$RUNDIR/iot_security_blob"
    chmod 600 "$RUNDIR/iot_security_blob"
  fi
  cat "$RUNDIR/iot_security_blob"
}

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $(( 20000 + RANDOM % 20000 ))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

# Installation settings pointing the client at the local cloud.
write_install_settings() {
  local file="$1" cloud_port="$2" mqtt_port="$3" key iot_key iot_blob
  # The local cloud's product keys, "<base>" and "<base>-02" to "<base>-<count>", as a JSON list.
  numbered_keys() {
    local base="$1" count="$2" i list="\"$1\""
    for ((i = 2; i <= count; i++)); do list+=", $(printf '"%s-%02d"' "$base" "$i")"; done
    printf '[%s]' "$list"
  }
  key="$(app_key)"
  iot_key="$(iot_app_key)"
  iot_blob="$(iot_security_blob)"
  local base="https://127.0.0.1:$cloud_port"
  cat > "$file" <<JSON
{
  "api_base": {"cn": "$base", "sa": "$base", "na": "$base", "eu": "$base", "test": "$base", "utest": "$base"},
  "oss_endpoint": {"china": "oss-china.localhost", "europe": "oss-europe.localhost",
                   "america": "oss-america.localhost", "singapore": "oss-singapore.localhost"},
  "app_key": "$key",
  "reachability_url": "$base/generate_204",
  "chat_page_type1": {"host": "$base/chat1", "k": "0123456789abcdef0123456789abcdef", "robotId": "1",
                      "gid": "1", "templateId": "1", "qtype": "1"},
  "chat_page_type2": {"host": "$base/chat2", "accessId": "00000000-0000-4000-8000-000000000001"},
  "device_cloud": "$base",
  "mqtt_host": "127.0.0.1",
  "mqtt_port": $mqtt_port,
  "ca_file": "$RUNDIR/certs/ca.pem",
  "oss_connect_to": "127.0.0.1:$cloud_port",
  "iot_app_key": "$iot_key",
  "iot_security_blob": "$iot_blob",
  "recorder_product_keys": $(numbered_keys pk-recorder 20),
  "multi_channel_product_keys": $(numbered_keys pk-dual-lens 14),
  "mcs_product_keys": $(numbered_keys pk-mcs 2)
}
JSON
  chmod 600 "$file"
}

PIDS=()
cleanup() {
  local pid
  for pid in $(demo_clients); do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
}

# The demo's clients carry this mark in their environment, the copies a client starts of itself too (a
# language change ends the client and starts it again, detached, in a session of its own).
DEMO_MARK=""
demo_clients() {
  [ -n "$DEMO_MARK" ] || return 0
  local pid
  for pid in $(pgrep -u "$(id -u)" -x KVS 2>/dev/null || true); do
    if tr '\0' '\n' 2>/dev/null < "/proc/$pid/environ" | grep -qxF "KVS_DEMO_RUN=$DEMO_MARK"; then
      echo "$pid"
    fi
  done
}

# Runs the client; returns when neither it nor a copy it started of itself runs any more.
run_client() {
  DEMO_MARK="$$-$(od -An -N4 -tx4 /dev/urandom | tr -d ' ')"
  local rc=0 pids pid seen="" started=$SECONDS
  # In the background, so that a signal to this script is handled at once (the trap ends the client).
  KVS_DEMO_RUN="$DEMO_MARK" "$BUILD/bin/KVS" 9>&- &
  PIDS+=($!)
  wait "$!" || rc=$?
  pids="$(demo_clients)"
  # A second client ends at once with code 1 and says nothing: the lock is another client's. A client
  # that ran for a while and then ended with 1 (its display went away, say) is reported as it ended.
  if [ "$rc" -eq 1 ] && [ -z "$pids" ] && [ $((SECONDS - started)) -lt 10 ]; then
    log "the client did not start: another KVS client of this user is running and holds the"
    log "single-instance lock. Close that client (or wait for it to end), then start the demo again."
    return 1
  fi
  while [ -n "$pids" ]; do
    for pid in $pids; do
      case " $seen " in
        *" $pid "*) ;;
        *) log "the client started itself again (pid $pid); the local cloud keeps running"; seen="$seen $pid" ;;
      esac
    done
    sleep 1
    pids="$(demo_clients)"
  done
  log "client exited with code $rc"
  return $rc
}

start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=99
    while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 9>&- &
    PIDS+=($!)
    export DISPLAY=":$n"
    sleep 1
    log "no display: started Xvfb on $DISPLAY"
  fi
}

# The event broker on loopback only, TLS under the local CA, no anonymous clients. Its password file and
# access list start empty; the local cloud fills them (its own user, one per device-cloud session) and
# tells the broker to reload them. Sets BROKER_PID.
start_broker() {
  local port="$1" conf="$RUNDIR/mosquitto.conf" certs="$RUNDIR/certs"
  : > "$RUNDIR/mosquitto.passwd"
  : > "$RUNDIR/mosquitto.acl"
  chmod 600 "$RUNDIR/mosquitto.passwd" "$RUNDIR/mosquitto.acl"
  {
    printf 'per_listener_settings false\nallow_anonymous false\npersistence false\n'
    printf 'password_file %s\nacl_file %s\n' "$RUNDIR/mosquitto.passwd" "$RUNDIR/mosquitto.acl"
    # Started as root the broker would switch to its own user, who cannot read these files.
    if [ "$(id -u)" -eq 0 ]; then printf 'user root\n'; fi
    printf 'listener %s 127.0.0.1\ncafile %s\ncertfile %s\nkeyfile %s\n' \
      "$port" "$certs/ca.pem" "$certs/server.pem" "$certs/server.key"
  } > "$conf"
  mosquitto -c "$conf" > "$RUNDIR/mosquitto.log" 2>&1 9>&- &
  BROKER_PID=$!
  PIDS+=("$BROKER_PID")
  # The local cloud signals it: wait until it listens (and so handles the reload signal).
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  log "the broker did not start; see $RUNDIR/mosquitto.log"
  return 1
}

# The local cloud with the demo world, publishing device pushes to the broker on the given port;
# sets CLOUD_PORT to the port it listens on. Not run in a subshell, so that its pid reaches PIDS. What
# users change (profile edits, uploaded photos and logs) stays in .run/cloudsim-state across runs;
# a second argument --fresh starts from the world alone.
start_cloud() {
  local mqtt_port="$1" fresh=("${@:2}") port_file="$RUNDIR/cloudsim.port"
  rm -f "$port_file"
  "$BUILD/bin/cloudsim" --world "$ROOT/tools/cloudsim/worlds/demo.json" --port "${KVS_CLOUD_PORT:-0}" \
    --port-file "$port_file" --cert "$RUNDIR/certs/server.pem" --key "$RUNDIR/certs/server.key" \
    --app-key-file "$RUNDIR/app_key" --mqtt-host 127.0.0.1 --mqtt-port "$mqtt_port" \
    --mqtt-ca "$RUNDIR/certs/ca.pem" --mqtt-password-file "$RUNDIR/mosquitto.passwd" \
    --mqtt-acl-file "$RUNDIR/mosquitto.acl" --mqtt-broker-pid "$BROKER_PID" \
    --state-dir "$RUNDIR/cloudsim-state" "${fresh[@]}" \
    > "$RUNDIR/cloudsim.log" 2>&1 9>&- &
  PIDS+=($!)
  for _ in $(seq 100); do
    [ -s "$port_file" ] && { CLOUD_PORT="$(cat "$port_file")"; return 0; }
    sleep 0.1
  done
  log "the local cloud did not start; see $RUNDIR/cloudsim.log"
  return 1
}

demo_accounts() {
  cat >&2 <<'TXT'
[run.sh] demo accounts (password sign-in; region China unless noted):
  13800000001 / Demo@1234          phone account
  demo@example.com / Demo@1234     e-mail account (region United Kingdom)
  13800000003 / Code@1234          asks for a verification code (see .run/cloudsim.log or the admin API)
  far@example.com / Far@1234       belongs to another region
  13800000005 / Merge@1234         must be merged
  old@example.com / Old@1234       client version too low (region United States)
  13900000000                      not registered
TXT
}

cmd_demo() {
  local fresh=()
  for arg in "$@"; do
    case "$arg" in
      --fresh) fresh=(--fresh) ;;
      *) echo "usage: $0 demo [--fresh]" >&2; exit 2 ;;
    esac
  done
  mkdir -p "$RUNDIR"
  # One demo per checkout: a second would share the first one's run folder.
  exec 9> "$RUNDIR/demo.lock"
  if ! flock -n 9; then
    log "a demo of this checkout is already running (it holds $RUNDIR/demo.lock); use that one or end it first"
    exit 1
  fi
  install_packages
  # Only what the demo runs: the client (with its resources and libraries) and the local cloud.
  build KVS cloudsim
  make_ca
  app_key >/dev/null
  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  local cloud_port mqtt_port
  mqtt_port="${KVS_MQTT_PORT:-$(free_port)}"
  start_broker "$mqtt_port"
  start_cloud "$mqtt_port" "${fresh[@]}"
  cloud_port="$CLOUD_PORT"
  write_install_settings "$BUILD/bin/install_settings.json" "$cloud_port" "$mqtt_port"
  log "local cloud on https://127.0.0.1:$cloud_port, broker on 127.0.0.1:$mqtt_port"
  demo_accounts
  start_display
  export LIBGL_ALWAYS_SOFTWARE=1
  log "starting the client (settings: $BUILD/bin/install_settings.json)"
  run_client
}

cmd_test() {
  install_packages
  build
  make_ca
  export KVS_TEST_CA="$RUNDIR/certs"
  export KVS_APP_KEY_FILE="$RUNDIR/app_key"
  app_key >/dev/null
  export LIBGL_ALWAYS_SOFTWARE=1
  cd "$BUILD"
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
}

case "${1:-}" in
  demo) shift; cmd_demo "$@" ;;
  test) shift; cmd_test "$@" ;;
  *) echo "usage: $0 demo|test" >&2; exit 2 ;;
esac
