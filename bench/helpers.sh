# Shared by the benchmark scripts: builds the small baseline programs of
# bench/ (and the page probe) into BUILD_DIR/bench when they are missing or
# older than their source.
#   bench_tools ROOT BUILD_DIR
bench_tools() {
  local root="$1" out="$2/bench"
  mkdir -p "$out"
  local name modules
  for name in bare_webview:"gtk+-3.0 webkit2gtk-4.1" bare_status_icon:"gtk+-3.0" tray_watch:"x11"; do
    modules="${name#*:}"
    name="${name%%:*}"
    if [ ! -x "$out/$name" ] || [ "$root/bench/$name.c" -nt "$out/$name" ]; then
      # shellcheck disable=SC2086
      cc -O2 -Wall -o "$out/$name" "$root/bench/$name.c" $(pkg-config --cflags --libs $modules)
    fi
  done
  if [ ! -f "$out/page_probe.so" ] || [ "$root/bench/page_probe.c" -nt "$out/page_probe.so" ]; then
    # shellcheck disable=SC2046
    cc -O2 -Wall -shared -fPIC -o "$out/page_probe.so" "$root/bench/page_probe.c" \
      $(pkg-config --cflags gtk+-3.0 webkit2gtk-4.1) -ldl
  fi
}
