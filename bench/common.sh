# Sourced by the benchmark scripts: the set-up and helpers they share. Functions
# that start processes add their pids to the caller's array `pids`, which the
# caller's clean-up ends.

# The folders of a throw-away home under WORK: bench_home WORK.
bench_home() {
  mkdir -p "$1"/{home,data,config,run,tmp}
  chmod 700 "$1/run"
}

# A throw-away home under WORK for this shell and what it starts, with the web
# engine's sandbox off when run as root (the engine refuses root otherwise):
# use_bench_home WORK.
use_bench_home() {
  bench_home "$1"
  export HOME=$1/home XDG_DATA_HOME=$1/data XDG_CONFIG_HOME=$1/config XDG_RUNTIME_DIR=$1/run TMPDIR=$1/tmp
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}

# portal_ini FILE PORT writes a Portal.ini that points every host of the launcher
# at the local portal on PORT.
portal_ini() {
  cat > "$1" <<INI
[Portal]
StatHost=127.0.0.1:$2
UserHost=127.0.0.1:$2
ExtLoginHost=127.0.0.1:$2
QQOAuthHost=127.0.0.1:$2
HomePage=http://127.0.0.1:$2/
ProbeSite=http://127.0.0.1:$2/
AllowDomains=127.0.0.1,localhost
INI
}

# Xvfb on DISPLAY_NAME (1280x800) with openbox, and DISPLAY set to it:
# start_display DISPLAY_NAME [Xvfb options].
start_display() {
  local name=$1; shift
  Xvfb "$name" -screen 0 1280x800x24 -nolisten tcp "$@" >/dev/null 2>&1 & pids+=($!)
  export DISPLAY=$name
  sleep 1
  openbox >/dev/null 2>&1 & pids+=($!)
}

# The local portal from BUILD, its log in WORK; sets port and base, and points
# the launcher at it (QUILLET3_CONFIG): start_portal BUILD WORK.
start_portal() {
  "$1/orvane-portal" --port-file "$2/port" --log "$2/portal.log" >/dev/null & pids+=($!)
  for _ in $(seq 50); do [ -s "$2/port" ] && break; sleep 0.1; done
  port=$(cat "$2/port")
  base=http://127.0.0.1:$port
  portal_ini "$2/Portal.ini" "$port"
  export QUILLET3_CONFIG=$2/Portal.ini
}

# Installs BUILD's launcher in the home's install folder; sets install and program:
# install_launcher BUILD.
install_launcher() {
  install=$XDG_DATA_HOME/6182/GameLogin
  mkdir -p "$install"
  cp "$1/quillet3" "$install/quillet3"
  program=$install/quillet3
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# What the portal's login page does next: control CURL_ARGS (uses base).
control() { curl -s -G "$base/__control/queue" "$@" >/dev/null; }
# The main window of the launcher started here (pid in launcher), as its first tab
# process names it.
main_window() { pgrep -a -P "$launcher" | awk '$3 == "/newgm" {print substr($4, 2); exit}'; }
# The number of game tabs inside main window WINDOW: tabs WINDOW.
tabs() { xwininfo -children -id "$1" 2>/dev/null | grep -c '^ *0x[0-9a-f]* "6182Orvane"' || true; }

# Starts the installed launcher (program) and logs three accounts in, each in a tab
# of its main window; sets launcher and main.
open_three_tabs() {
  "$program" & launcher=$!
  pids+=("$launcher")
  for _ in $(seq 100); do [ -n "$(main_window)" ] && break; sleep 0.2; done
  main=$(main_window)
  local i
  for i in 1 2 3; do
    if [ "$i" -gt 1 ]; then
      eval "$(xdotool getwindowgeometry --shell "$main")"
      xdotool mousemove --sync $((X + WIDTH - 285 + 50)) $((Y + 15)) click 1
      sleep 1
      local chooser
      chooser=$(xdotool search --onlyvisible --name '^登录其他账号$' | tail -1)
      eval "$(xdotool getwindowgeometry --shell "$chooser")"
      xdotool mousemove --sync $((X + WIDTH / 2 - 40)) $((Y + HEIGHT - 23)) click 1
      sleep 3
    fi
    control --data-urlencode action=login --data-urlencode "text=电信1区-玩家$i"
    for _ in $(seq 150); do [ "$(tabs "$main")" -ge "$i" ] && break; sleep 0.2; done
  done
  echo "tabs: $(tabs "$main")"
}
