#!/bin/sh
# Removes what install.sh installed from this archive; --system for a system-wide installation.
exec "$(cd "$(dirname "$0")" && pwd)/install.sh" --remove "$@"
