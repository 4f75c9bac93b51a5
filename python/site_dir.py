"""Prints where this interpreter looks for packages installed under the prefix given, relative to it.

Debian's python3 searches /usr/lib/python3/dist-packages (its packages' place) and
/usr/local/lib/python3.X/dist-packages (the local administrator's), not lib/python3/dist-packages under
/usr/local; a virtual environment and any other prefix have their own scheme."""

import os
import sys
import sysconfig

prefix = os.path.normpath(os.path.abspath(sys.argv[1]))
schemes = sysconfig.get_scheme_names()
base = {"base": prefix, "platbase": prefix}
if sys.prefix != sys.base_prefix and prefix == os.path.normpath(sys.prefix):
    scheme = "venv" if "venv" in schemes else "posix_prefix"
elif prefix == "/usr" and "deb_system" in schemes:
    scheme = "deb_system"
elif prefix == "/usr/local" and "posix_local" in schemes:
    scheme, base = "posix_local", {"base": "/usr", "platbase": "/usr"}  # the scheme adds the local/
else:
    scheme = "posix_prefix"
print(os.path.relpath(sysconfig.get_path("platlib", scheme, base), prefix))
