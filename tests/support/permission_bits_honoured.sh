#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs COMMAND so that permission bits hold for it and for every program it
# starts, whoever runs the tests: for root (or a process with the rights to
# override them) without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, which an
# exec cannot give back; anyone else runs it as it is. The shell's
# counterpart of PermissionBitsHonoured (permissions.h).
#   permission_bits_honoured.sh COMMAND [ARGS...]
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --bounding-set=-dac_override,-dac_read_search \
        --inh-caps=-dac_override,-dac_read_search -- "$@"
fi
exec "$@"
