"""Builds velotoolkit._engine with the project's CMake build (python/CMakeLists.txt),
so the module gets its sources and compile flags from the CMake targets, the
same ones the Octave extensions are built from.  The version is the one of
project() in CMakeLists.txt.

Environment: VELO_CMAKE_BUILD_DIR (the CMake build folder; default a folder
in setuptools' build tree), CMAKE_BUILD_PARALLEL_LEVEL (build jobs).
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\s*velotoolkit\s+VERSION\s+([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    """Configures the project without tests and MEX files, builds the target
    _engine and puts the module where setuptools packs it."""

    def build_extension(self, ext):
        build_dir = Path(os.environ.get("VELO_CMAKE_BUILD_DIR") or Path(self.build_temp).resolve() / "cmake")
        build_dir.mkdir(parents=True, exist_ok=True)
        configure = ["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                     "-DVELO_BUILD_TESTS=OFF", "-DVELO_BUILD_MEX=OFF", "-DVELO_BUILD_PYTHON=ON",
                     "-DPython_EXECUTABLE=" + sys.executable]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 2, 6))
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "_engine", "--parallel", jobs],
                       check=True)
        built = sorted((build_dir / "python" / "velotoolkit").glob("_engine*.so"))
        if not built:
            sys.exit("velotoolkit: the CMake build made no _engine module in " + str(build_dir))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[-1], target)


setup(version=project_version(),
      ext_modules=[Extension("velotoolkit._engine", sources=[])],
      cmdclass={"build_ext": CMakeBuild},
      zip_safe=False)
