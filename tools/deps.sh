# Installs the Debian packages the build and the tests need, only when one is missing.
# Sourced by ./run and ./test.
VETRA_BUILD_PKGS="cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libqcustomplot-dev \
libxlsxwriter-dev libpng-dev zlib1g-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev"
VETRA_TEST_PKGS="xvfb xauth python3-openpyxl pngcheck poppler-utils python3-pil imagemagick clang-14 libclang-rt-14-dev fonts-dejavu-core locales"

vetra_ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
