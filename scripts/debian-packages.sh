# Shared by the install-*.sh scripts (sourced, not run): finding which
# Debian packages are missing and installing them.

# Appends to the array `missing` each of the given packages that dpkg does
# not list as installed; without dpkg, names them all and fails.
find_missing_packages() {
    if ! command -v dpkg >/dev/null 2>&1; then
        echo "$(basename "$0"): dpkg not found; install these packages by hand: $*" >&2
        exit 1
    fi
    local package
    for package in "$@"; do
        dpkg -s "$package" 2>/dev/null | grep -q '^Status: install ok installed$' || missing+=("$package")
    done
}

# Installs the packages of the array `missing`, if any: as root with
# apt-get; otherwise prints the command to run and fails.
install_missing_packages() {
    local name
    name="$(basename "$0" .sh)"
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -eq 0 ]; then
        echo "$name: installing ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update
        apt-get install -y --no-install-recommends "${missing[@]}"
    else
        echo "$name: missing packages: ${missing[*]}" >&2
        echo "install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}
