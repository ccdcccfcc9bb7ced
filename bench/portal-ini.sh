# Sourced by the benchmarks: portal_ini FILE PORT writes a Portal.ini that points
# every host of the launcher at the local portal on PORT.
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
