#!/usr/bin/env bash
# Builds the installer from a folder of its files (wixl takes them from the folder it
# runs in), then sets in its tables what wixl 0.101 cannot write:
# - every Upgrade row that replaces an installation migrates its feature states
#   (wixl writes the attribute only for the row of the newer versions);
# - on an upgrade, "Beim Anmelden starten" follows the installation it replaces:
#   migrating the feature states is not enough under Wine, whose installer brings the
#   feature back, so a Condition row puts it above the install level (left out unless
#   ADDLOCAL names it) when the replaced installation had no Startup shortcut.
# Usage: make-msi.sh WXS STAGE_DIR ARCH VERSION OUTPUT.msi
set -euo pipefail
WXS="$(realpath "$1")"
STAGE="$2"
ARCH="$3"
VERSION="$4"
OUT="$(realpath -m "$5")"
(cd "$STAGE" && wixl -a "$ARCH" -D Arch="$ARCH" -D Version="$VERSION" -o "$OUT" "$WXS")
# The key of an Upgrade row holds its attributes: the row is written anew.
read -r code minimum attributes < <(msiinfo export "$OUT" Upgrade | tr -d '\r' |
    awk -F'\t' '$7 == "SAMEVERSIONFOUND" {print $1, $2, $5}')
[ "$attributes" = 256 ] || { echo "make-msi.sh: no same-version row to mend in $OUT" >&2; exit 1; }
msibuild "$OUT" -q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'SAMEVERSIONFOUND'"
msibuild "$OUT" -q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`Attributes\`, \`ActionProperty\`) VALUES ('$code', '$minimum', 257, 'SAMEVERSIONFOUND')"
msibuild "$OUT" -q "CREATE TABLE \`Condition\` (\`Feature_\` CHAR(38) NOT NULL, \`Level\` SHORT NOT NULL, \`Condition\` CHAR(255) PRIMARY KEY \`Feature_\`, \`Level\`)"
msibuild "$OUT" -q "INSERT INTO \`Condition\` (\`Feature_\`, \`Level\`, \`Condition\`) VALUES ('Autostart', 2, '(WIX_UPGRADE_DETECTED OR SAMEVERSIONFOUND) AND NOT AUTOSTART_INSTALLIERT')"
