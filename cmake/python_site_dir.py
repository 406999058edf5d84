"""Prints where, relative to an install prefix, this interpreter looks for
platform-specific packages: python_site_dir.py PREFIX

A prefix the interpreter searches itself (Debian: /usr/local and /usr) gets
the folder of the scheme that serves it, e.g. lib/python3.11/dist-packages
under /usr/local and lib/python3/dist-packages under /usr, so an installed
module imports without PYTHONPATH. Any other prefix gets the layout of a
plain prefix, lib/python3.X/site-packages, the folder a user adds to
PYTHONPATH.
"""

import os
import sys
import sysconfig


def site_dir(prefix):
    prefix = os.path.normpath(prefix)
    schemes = [sysconfig.get_default_scheme(), "deb_system", "posix_prefix"]
    for scheme in schemes:
        if scheme not in sysconfig.get_scheme_names():
            continue
        paths = sysconfig.get_paths(scheme)
        if os.path.normpath(paths["data"]) == prefix:
            return os.path.relpath(paths["platlib"], paths["data"])
    plain = sysconfig.get_paths("posix_prefix")
    return os.path.relpath(plain["platlib"], plain["data"])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: python_site_dir.py PREFIX")
    print(site_dir(sys.argv[1]))
