// NUMBRA_SVD at orders 2 to 64 beside LAPACK's dgesvd and Eigen's two
// decompositions.
//
// For each order n of kOrders the same seeded n x n matrix (entries uniform
// in [-1, 1]) is decomposed by NUMBRA_SVD (unsorted, as the pseudo-inverse
// and the rank call it); where LAPACK is linked (VELO_HAVE_LAPACK), by
// dgesvd with all of U and V' (its workspace asked for once, the matrix
// copied into its work array in every call, since dgesvd overwrites it);
// and where Eigen is installed (VELO_HAVE_EIGEN), by Eigen's one-sided
// Jacobi SVD and its divide-and-conquer SVD, both with full U and V.
// Eigen's divide-and-conquer hands blocks of fewer than 16 columns to its
// Jacobi SVD, so below order 16 the two Eigen rows time nearly the same
// work.
//
// Accuracy is measured once per benchmark, outside the timed loop, in long
// double, and reported as two counters in units of n * eps:
//   residual    ||A - U S V'||_F / (n eps ||A||_F)
//   orthogonal  max(||U'U - I||_F, ||V'V - I||_F) / (n eps)
// A table of both, library beside library, is printed before the timings.
// The benchmarks are named "svd/<library>/<order>".
#include "numbra/numbra.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#ifdef VELO_HAVE_LAPACK
// LAPACK's SVD of a general matrix (Fortran calling convention: every
// argument by address, the lengths of the two character arguments last).
extern "C" void dgesvd_(const char *jobu, const char *jobvt, const int *m, const int *n, double *a,
                        const int *lda, double *s, double *u, const int *ldu, double *vt, const int *ldvt,
                        double *work, const int *lwork, int *info, size_t jobu_length, size_t jobvt_length);
#endif

#ifdef VELO_HAVE_EIGEN
#include <Eigen/Dense>
#include <Eigen/SVD>
#endif

namespace {

// The orders compared.
const int kOrders[] = {2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64};

// The test matrix of order n, column-major, seeded by the order.
std::vector<double> MAKE_MATRIX(int n) {
  std::mt19937 random(2000u + unsigned(n));
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  std::vector<double> a(size_t(n * n));
  for (double &x : a) x = entry(random);
  return a;
}

// The accuracy of one decomposition, in units of n * eps.
struct Accuracy {
  double residual;   // ||A - U S V'||_F / (n eps ||A||_F)
  double orthogonal; // max(||U'U - I||_F, ||V'V - I||_F) / (n eps)
};

// ||Q'Q - I||_F of a column-major n x n Q.
long double ORTHOGONALITY_ERROR(int n, const double *q) {
  long double sum = 0.0L;
  for (int p = 0; p < n; ++p)
    for (int r = 0; r < n; ++r) {
      long double x = (p == r) ? -1.0L : 0.0L;
      for (int k = 0; k < n; ++k) x += (long double)q[k + p * n] * q[k + r * n];
      sum += x * x;
    }
  return std::sqrt(sum);
}

// Accuracy of A = U diag(s) V', all column-major of order n.
Accuracy MEASURE(int n, const std::vector<double> &a, const double *u, const double *s, const double *v) {
  long double error = 0.0L, norm = 0.0L;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      long double x = 0.0L;
      for (int k = 0; k < n; ++k) x += (long double)u[r + k * n] * s[k] * v[c + k * n];
      long double d = x - a[size_t(r + c * n)];
      error += d * d;
      norm += (long double)a[size_t(r + c * n)] * a[size_t(r + c * n)];
    }
  const double unit = n * DBL_EPSILON;
  long double ortho_u = ORTHOGONALITY_ERROR(n, u), ortho_v = ORTHOGONALITY_ERROR(n, v);
  return {double(std::sqrt(error) / std::sqrt(norm)) / unit,
          double(ortho_u > ortho_v ? ortho_u : ortho_v) / unit};
}

// NUMBRA's decomposition of the test matrix of order n.
Accuracy NUMBRA_ACCURACY(int n) {
  std::vector<double> a = MAKE_MATRIX(n);
  NUMBRA *pMat = NUMBRA_ALLOC(n, n), *pMatU = NUMBRA_ALLOC(n, n);
  NUMBRA *pMatS = NUMBRA_ALLOC(n, n), *pMatV = NUMBRA_ALLOC(n, n);
  for (int e = 0; e < n * n; ++e) pMat->Data[e] = a[size_t(e)];
  NUMBRA_SVD(pMatU, pMatS, pMatV, pMat, 0);
  std::vector<double> s(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) s[size_t(i - 1)] = NUMBRA_ELEMENT(pMatS, i, i);
  Accuracy acc = MEASURE(n, a, pMatU->Data, s.data(), pMatV->Data);
  NUMBRA_FREE(pMat);
  NUMBRA_FREE(pMatU);
  NUMBRA_FREE(pMatS);
  NUMBRA_FREE(pMatV);
  return acc;
}

void SET_COUNTERS(benchmark::State &st, Accuracy acc) {
  st.counters["residual"] = acc.residual;
  st.counters["orthogonal"] = acc.orthogonal;
}

void BM_NumbraSvd(benchmark::State &st, int n) {
  std::vector<double> a = MAKE_MATRIX(n);
  NUMBRA *pMat = NUMBRA_ALLOC(n, n), *pMatU = NUMBRA_ALLOC(n, n);
  NUMBRA *pMatS = NUMBRA_ALLOC(n, n), *pMatV = NUMBRA_ALLOC(n, n);
  for (int e = 0; e < n * n; ++e) pMat->Data[e] = a[size_t(e)];
  for (auto _ : st) {
    NUMBRA_SVD(pMatU, pMatS, pMatV, pMat, 0);
    benchmark::DoNotOptimize(pMatU->Data);
    benchmark::DoNotOptimize(pMatS->Data);
    benchmark::DoNotOptimize(pMatV->Data);
    benchmark::ClobberMemory();
  }
  SET_COUNTERS(st, NUMBRA_ACCURACY(n));
  NUMBRA_FREE(pMat);
  NUMBRA_FREE(pMatU);
  NUMBRA_FREE(pMatS);
  NUMBRA_FREE(pMatV);
}

#ifdef VELO_HAVE_LAPACK

// dgesvd's arrays for one order: the work copy of the matrix, U, S, V' and
// the workspace of the size dgesvd asks for.
struct LapackSvd {
  int n;
  std::vector<double> a, u, s, vt, work;
  explicit LapackSvd(int order) : n(order), a(size_t(n * n)), u(size_t(n * n)), s(size_t(n)), vt(size_t(n * n)) {
    double size = 0.0;
    int query = -1, info = 0;
    dgesvd_("A", "A", &n, &n, a.data(), &n, s.data(), u.data(), &n, vt.data(), &n, &size, &query, &info, 1, 1);
    work.resize(size_t(size));
  }
  // Decomposes the column-major n x n matrix; returns dgesvd's info.
  int decompose(const std::vector<double> &matrix) {
    a = matrix;
    int lwork = int(work.size()), info = 0;
    dgesvd_("A", "A", &n, &n, a.data(), &n, s.data(), u.data(), &n, vt.data(), &n, work.data(), &lwork, &info, 1,
            1);
    return info;
  }
};

Accuracy LAPACK_ACCURACY(int n) {
  std::vector<double> a = MAKE_MATRIX(n);
  LapackSvd svd(n);
  if (svd.decompose(a) != 0) return {NAN, NAN};
  std::vector<double> v(size_t(n * n)); // V from V'
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) v[size_t(r + c * n)] = svd.vt[size_t(c + r * n)];
  return MEASURE(n, a, svd.u.data(), svd.s.data(), v.data());
}

void BM_LapackSvd(benchmark::State &st, int n) {
  std::vector<double> a = MAKE_MATRIX(n);
  LapackSvd svd(n);
  for (auto _ : st) {
    benchmark::DoNotOptimize(svd.decompose(a));
    benchmark::ClobberMemory();
  }
  SET_COUNTERS(st, LAPACK_ACCURACY(n));
}

#endif

#ifdef VELO_HAVE_EIGEN

// Eigen's decomposition Decomposition (JacobiSVD or BDCSVD) of the test
// matrix of order n.
template <class Decomposition> Accuracy EIGEN_ACCURACY(int n) {
  std::vector<double> a = MAKE_MATRIX(n);
  Eigen::Map<const Eigen::MatrixXd> A(a.data(), n, n);
  Decomposition svd(A, Eigen::ComputeFullU | Eigen::ComputeFullV);
  Eigen::MatrixXd U = svd.matrixU(), V = svd.matrixV();
  Eigen::VectorXd s = svd.singularValues();
  return MEASURE(n, a, U.data(), s.data(), V.data());
}

template <class Decomposition> void BM_EigenSvd(benchmark::State &st, int n) {
  std::vector<double> a = MAKE_MATRIX(n);
  Eigen::Map<const Eigen::MatrixXd> A(a.data(), n, n);
  Decomposition svd(n, n, Eigen::ComputeFullU | Eigen::ComputeFullV);
  for (auto _ : st) {
    svd.compute(A, Eigen::ComputeFullU | Eigen::ComputeFullV);
    benchmark::DoNotOptimize(svd.matrixU().data());
    benchmark::DoNotOptimize(svd.matrixV().data());
    benchmark::ClobberMemory();
  }
  SET_COUNTERS(st, EIGEN_ACCURACY<Decomposition>(n));
}

typedef Eigen::JacobiSVD<Eigen::MatrixXd> Jacobi;
typedef Eigen::BDCSVD<Eigen::MatrixXd> DivideAndConquer;

#endif

// The accuracy table, one row per order, the libraries side by side.
void PRINT_ACCURACY_TABLE() {
  std::printf("Accuracy in units of n * eps (residual ||A - U S V'||_F / ||A||_F;"
              " orthogonality max ||Q'Q - I||_F)\n");
  std::printf("%5s  %-22s", "order", "numbra resid / ortho");
#ifdef VELO_HAVE_LAPACK
  std::printf("  %-22s", "dgesvd resid / ortho");
#endif
#ifdef VELO_HAVE_EIGEN
  std::printf("  %-22s  %-22s", "jacobi resid / ortho", "bdc resid / ortho");
#endif
  std::printf("\n");
  for (int n : kOrders) {
    Accuracy ours = NUMBRA_ACCURACY(n);
    std::printf("%5d  %9.3f / %-10.3f", n, ours.residual, ours.orthogonal);
#ifdef VELO_HAVE_LAPACK
    Accuracy lapack = LAPACK_ACCURACY(n);
    std::printf("  %9.3f / %-10.3f", lapack.residual, lapack.orthogonal);
#endif
#ifdef VELO_HAVE_EIGEN
    Accuracy jacobi = EIGEN_ACCURACY<Jacobi>(n), bdc = EIGEN_ACCURACY<DivideAndConquer>(n);
    std::printf("  %9.3f / %-10.3f  %9.3f / %-10.3f", jacobi.residual, jacobi.orthogonal, bdc.residual,
                bdc.orthogonal);
#endif
    std::printf("\n");
  }
  std::fflush(stdout);
}

void REGISTER_ALL() {
  for (int n : kOrders) {
    const std::string order = std::to_string(n);
    benchmark::RegisterBenchmark(("svd/numbra/" + order).c_str(), BM_NumbraSvd, n);
#ifdef VELO_HAVE_LAPACK
    benchmark::RegisterBenchmark(("svd/lapack_dgesvd/" + order).c_str(), BM_LapackSvd, n);
#endif
#ifdef VELO_HAVE_EIGEN
    benchmark::RegisterBenchmark(("svd/eigen_jacobi/" + order).c_str(), BM_EigenSvd<Jacobi>, n);
    benchmark::RegisterBenchmark(("svd/eigen_bdc/" + order).c_str(), BM_EigenSvd<DivideAndConquer>, n);
#endif
  }
}

} // namespace

int main(int argc, char **argv) {
#ifndef VELO_HAVE_LAPACK
  std::printf("LAPACK not linked: no dgesvd rows\n");
#endif
#ifndef VELO_HAVE_EIGEN
  std::printf("Eigen not installed: no Eigen rows\n");
#endif
  PRINT_ACCURACY_TABLE();
  REGISTER_ALL();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
