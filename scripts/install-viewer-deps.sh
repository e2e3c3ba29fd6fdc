#!/usr/bin/env bash
# Installs what the viewer's build and browser tests need when it is missing:
# node and npm (Debian's nodejs and npm) and Debian's chromium. As root it
# installs them; otherwise it prints the command to run and fails.
set -euo pipefail
# shellcheck source=debian-packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"

missing=()
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 || missing+=(chromium)
install_missing_packages
