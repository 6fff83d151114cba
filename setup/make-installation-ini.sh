#!/usr/bin/env bash
# Makes the installation file of the system's database logins, installation.ini beside the
# programs: owner root, group veran, mode 0640, so that the accounts that run the system read it
# and nobody else does. An existing file keeps its values (only its owner and mode are set).
#   make-installation-ini.sh <program folder>
set -euo pipefail
DEST="${1:?program folder}/installation.ini"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then
    SUDO="sudo -n"
  else
    # Without root the file stays the account's own.
    if [ ! -f "$DEST" ]; then
      echo "setup: no root: $DEST made for this account only" >&2
    fi
  fi
fi
if [ "$(id -u)" -eq 0 ] || [ -n "$SUDO" ]; then
  getent group veran >/dev/null || $SUDO groupadd --system veran
fi
if [ ! -f "$DEST" ]; then
  tmp=$(mktemp)
  cat > "$tmp" <<'INI'
; Database logins of the system, read by the programs beside this file.
[Database]
; The database server's default administrator login.
AdminUser=sysdba
AdminPassword=plumbtree
; The read-only login of the archive reader and the report tools.
ReaderUser=TPR
ReaderPassword=worbel
; The users database's default login.
UsersDbUser=SYSDBA
UsersDbPassword=masterkey
[Metering]
; Passwords of the metering poll for a UM-31 device and a Mercury 230 meter whose settings hold none.
Um31DefaultPassword=36925814
Merc230DefaultPassword=111111
INI
  if [ "$(id -u)" -eq 0 ] || [ -n "$SUDO" ]; then
    $SUDO install -m 0640 -o root -g veran "$tmp" "$DEST"
  else
    install -m 0600 "$tmp" "$DEST"
  fi
  rm -f "$tmp"
fi
if [ "$(id -u)" -eq 0 ] || [ -n "$SUDO" ]; then
  $SUDO chown root:veran "$DEST"
  $SUDO chmod 0640 "$DEST"
fi
