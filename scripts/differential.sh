#!/usr/bin/env bash
# Runs tests/differential on more cases than the test command does, from a fresh seed (which it
# prints, with the shrunk command lines of any failure): varnel-cli against PyCryptodome, Python
# cryptography and OpenSSL's command line.
# Usage: scripts/differential.sh [CASES] [VARNEL_CLI]   (default 5000 cases, build/cli/varnel-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
exec /usr/bin/python3 tests/differential/differential.py --cli "${2:-build/cli/varnel-cli}" --cases "${1:-5000}"
