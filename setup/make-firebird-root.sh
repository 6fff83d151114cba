#!/usr/bin/env bash
# Makes the project's own Firebird root for the embedded engine in Classic mode, so that
# several processes of one station can open one database file at once.
#   make-firebird-root.sh <destination folder>
set -euo pipefail
DEST="${1:?destination folder}"
FB=/usr/lib/x86_64-linux-gnu/firebird/3.0
[ -d "$FB" ] || FB=$(dirname "$(dpkg -L firebird3.0-server-core 2>/dev/null | grep -m1 '/plugins/libEngine12.so$')")/..
[ -d "$FB/plugins" ] || { echo "make-firebird-root: Firebird 3 engine not installed" >&2; exit 1; }
ETC=/etc/firebird/3.0

mkdir -p "$DEST" "$DEST/intl" "$DEST/UDF"
# The engine takes a relative UdfAccess path from its own install folder, not from this root:
# name this root's UDF folder absolutely (it holds the system's tpr_udf.so and Debian's libraries).
UDF_DIR="$(cd "$DEST/UDF" && pwd)"
DEST_ABS="$(cd "$DEST" && pwd)"
cat > "$DEST/firebird.conf.new" <<CONF
# Firebird root of this system: embedded engine shared by the processes of one station.
ServerMode = Classic
Providers = Remote, Engine12, Loopback
UdfAccess = Restrict $UDF_DIR
RemoteBindAddress = localhost
SecurityDatabase = $DEST_ABS/security3.fdb
CONF
mv "$DEST/firebird.conf.new" "$DEST/firebird.conf"
# Files of the root are replaced, never rewritten in place: running programs have the engine's
# character-set library mapped, and a rewrite under them crashes them when the engine unloads it.
# An unchanged file is left as it is.
replace_file() {
  [ -f "$1" ] || return 1
  cmp -s "$1" "$2" && return 0
  cp -f "$1" "$2.new" && mv -f "$2.new" "$2"
}
replace_file "$ETC/plugins.conf" "$DEST/plugins.conf" || replace_file "$FB/plugins.conf" "$DEST/plugins.conf"
# intl must be a real folder: links to Debian's folder leave WIN1251 "not installed".
replace_file "$ETC/fbintl.conf" "$DEST/intl/fbintl.conf" || replace_file "$FB/intl/fbintl.conf" "$DEST/intl/fbintl.conf"
replace_file "$FB/intl/libfbintl.so" "$DEST/intl/libfbintl.so"
for item in lib plugins firebird.msg; do
  ln -sfn "$FB/$item" "$DEST/$item"
done
# Copies, not links: the engine refuses a UDF module whose real path lies outside UdfAccess.
for udf in "$FB"/UDF/*.so; do
  replace_file "$udf" "$DEST/UDF/$(basename "$udf")"
done
# The root's own security database, so that the embedded engine can keep users (CREATE USER).
if [ ! -f "$DEST/security3.fdb" ] && command -v isql-fb >/dev/null 2>&1; then
  echo "CREATE DATABASE '$DEST/security3.fdb' USER 'SYSDBA';" | FIREBIRD="$DEST" isql-fb -q >/dev/null
fi
