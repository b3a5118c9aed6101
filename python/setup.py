"""Builds the package amberlode with CMake, for the interpreter that runs this script.

The extension amberlode._core is the CMake target amberlode_python (AMBERLODE_PYTHON=ON),
built from the repository one folder up; the pure-Python files are this folder's package.
With no package index, install with

    pip install --no-build-isolation --no-index ./python

from the repository root, into a virtual environment. CMAKE_BUILD_PARALLEL_LEVEL sets the
number of build jobs, CMAKE_GENERATOR the generator (Ninja when it is there).
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    """The version in the project() line of the top-level CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(amberlode VERSION ([0-9.]+)", text, re.MULTILINE)
    if match is None:
        raise RuntimeError(f"no project version in {ROOT / 'CMakeLists.txt'}")
    return match.group(1)


class CMakeBuild(build_ext):
    """Configures and builds the extension with CMake, then puts it where setuptools wants it."""

    def build_extension(self, ext):
        cmake = shutil.which("cmake")
        if cmake is None:
            raise RuntimeError("cmake is needed to build amberlode (Debian: apt install cmake)")
        # One build folder per interpreter: two of the same version share a build_temp.
        key = hashlib.sha256(os.path.realpath(sys.executable).encode()).hexdigest()[:12]
        build_dir = Path(self.build_temp).resolve() / f"cmake-{key}"
        configure = [
            cmake,
            "-S", str(ROOT),
            "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DAMBERLODE_PYTHON=ON",
            "-DAMBERLODE_TESTS=OFF",
            f"-DPython_EXECUTABLE={sys.executable}",
        ]
        if not (build_dir / "CMakeCache.txt").exists() and "CMAKE_GENERATOR" not in os.environ:
            if shutil.which("ninja"):
                configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        build = [cmake, "--build", str(build_dir), "--target", "amberlode_python"]
        if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            build += ["--parallel", str(min(os.cpu_count() or 1, 8))]
        subprocess.run(build, check=True)

        built = [p for p in (build_dir / "python" / "amberlode").glob("_core.*") if p.suffix == ".so"]
        if len(built) != 1:
            raise RuntimeError(f"expected one built _core module in {build_dir}, found {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    packages=["amberlode"],
    package_data={"amberlode": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("amberlode._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
