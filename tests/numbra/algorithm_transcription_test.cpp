// Bit-for-bit checks of the factorisations, determinants, the singular value
// decomposition and the pseudo-inverse and rank against plain transcriptions
// of their algorithms, written here on local 1-based arrays: every double
// operation in the documented order, so the library must agree with them to
// the last bit on seeded random, integer (pivot ties, exact zeros) and
// rank-deficient matrices.  These comparisons are the only guard of several
// orders of operations (the pivot searches and their ties, the Householder
// and rotation steps, the tolerances of the pseudo-inverse and the rank): a
// regrouped sum or a swapped pair of operands there keeps every residual
// small and shows only here.  The closed-form inverses of orders 2 and 3 are
// checked against known bits instead.  Also checks that the factorisations
// count in locals and leave the cursors they do not own alone.
#include "tests/numbra/matrix_test_support.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* A dense m x n matrix of the transcriptions, 1-based, column-major. */
struct Dense {
  int m;                 /* rows */
  int n;                 /* columns */
  std::vector<double> d; /* m * n elements, column stride m */
};

// Columns are contiguous: in a 3 x 2 matrix element (2, 2) is d[1 + 1 * 3] = d[4]. Indices are not
// checked, so callers keep r in 1..m and c in 1..n. The reference is mutable, which is why helpers
// taking a const Dense index d themselves.
double &E(Dense &a, int r, int c) { return a.d[size_t(r - 1) + size_t(c - 1) * a.m]; }

// Copies Nl * Nc elements out of the record, so a transcription can work in place on the copy
// while the library later gets the unchanged input.
Dense FromRecord(const NUMBRA *x) {
  Dense a = {x->Nl, x->Nc, std::vector<double>(x->Data, x->Data + size_t(x->Nl) * x->Nc)};
  return a;
}

/* True when the record holds a's shape and, by SameBits, its elements. */
bool SameBits(const NUMBRA *x, const Dense &a) {
  // The leading :: selects the array comparison declared outside this namespace. Unqualified
  // lookup would stop at this function's own name and not find it.
  return x->Nl == a.m && x->Nc == a.n && ::SameBits(x->Data, size_t(x->Nl) * x->Nc, a.d.data(), a.d.size());
}

/* The kinds of input the comparisons run over. */
enum InputKind {
  UNIFORM_INPUT, /* uniform in [-1, 1] */
  SMALL_INTEGER, /* integers -2 .. 2: pivot ties and exact zeros */
  LOW_RANK       /* product of m x 2 and 2 x n uniform factors */
};

// Values come from the shared Generator(), so the number and order of draws here fix the inputs of
// the cases that follow. The factors of a LOW_RANK matrix bound its exact rank by 2, and rounding
// the sums can leave tiny extra singular values, which is what the tolerance comparisons need.
Matrix RandomInput(int m, int n, InputKind kind) {
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_int_distribution<int> small(-2, 2);
  Matrix a = Make(m, n);
  if (kind == LOW_RANK) {
    // f is m x 2 and stored by columns, while g keeps its two rows one after the other, so g[n + c
    // - 1] is row 2, column c.
    std::vector<double> f(size_t(m) * 2), g(size_t(2) * n);
    for (double &x : f) x = uniform(Generator());
    for (double &x : g) x = uniform(Generator());
    for (int r = 1; r <= m; ++r)
      for (int c = 1; c <= n; ++c)
        NUMBRA_ELEMENT(a.get(), r, c) = f[r - 1] * g[c - 1] + f[m + r - 1] * g[n + c - 1];
    return a;
  }
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= n; ++c)
      NUMBRA_ELEMENT(a.get(), r, c) = kind == SMALL_INTEGER ? double(small(Generator())) : uniform(Generator());
  return a;
}

// Exchanges whole rows, including columns already finished. LU relies on that to keep its stored
// multipliers beside the right row, and a matrix with no columns passes through untouched.
void SwapRows(Dense &a, int p, int q) {
  for (int c = 1; c <= a.n; ++c) std::swap(E(a, p, c), E(a, q, c));
}

void SwapColumns(Dense &a, int p, int q) {
  for (int r = 1; r <= a.m; ++r) std::swap(E(a, r, p), E(a, r, q));
}

/* ---- Transcriptions ---------------------------------------------------- */

/* Crout LU with implicit pivoting; false when a row is all zeros. */
bool LU(Dense &a, double *d) {
  // Works in place column by column: U ends on and above the diagonal, the multipliers below it,
  // with their unit diagonal not stored. Only the sign of the row permutation is returned, through
  // d. A false return comes before a or d is written.
  const int n = a.n;
  std::vector<double> scale(n + 1);
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j)
      if (std::fabs(E(a, i, j)) > big) big = std::fabs(E(a, i, j));
    if (big == 0.0) return false;
    // The scale is the reciprocal of the largest magnitude in the row, so a row {2, -4, 1} gets
    // 0.25. It only weighs the pivot choice and the elements themselves are not scaled.
    scale[i] = 1.0 / big;
  }
  *d = 1.0;
  for (int j = 1; j <= n; ++j) {
    // Elements above the diagonal use only rows 1..i-1 of this column, which are already final, so
    // i must run upward.
    for (int i = 1; i < j; ++i)
      for (int k = 1; k < i; ++k) E(a, i, j) = E(a, i, j) - E(a, i, k) * E(a, k, j);
    double big = 0.0;
    int imax = 0;
    for (int i = j; i <= n; ++i) {
      for (int k = 1; k < j; ++k) E(a, i, j) = E(a, i, j) - E(a, i, k) * E(a, k, j);
      const double t = scale[i] * std::fabs(E(a, i, j));
      // With >= the last of equal candidates wins: scaled values 0.5, 1, 1 choose the third. It
      // also lets a column of zeros set imax, since 0 >= 0 holds.
      if (t >= big) {
        big = t;
        imax = i;
      }
    }
    if (imax != j) {
      SwapRows(a, imax, j);
      *d = -*d;
      // Row j is finished after this step, so its own scale is no longer needed. Only the row
      // moved down to imax must carry its scale along.
      scale[imax] = scale[j];
    }
    // An exactly zero pivot becomes 1e-20 so that the reciprocal below stays finite, and a
    // singular matrix without a zero row still counts as factored.
    if (E(a, j, j) == 0.0) E(a, j, j) = 1e-20;
    if (j != n) {
      // One reciprocal is formed and multiplied in. Dividing each element by the pivot would round
      // once instead of twice and could change the last bit.
      const double r = 1.0 / E(a, j, j);
      for (int i = j + 1; i <= n; ++i) E(a, i, j) = E(a, i, j) * r;
    }
  }
  return true;
}

/* Gauss-Jordan with full pivoting; b may have no columns.  False when
** singular. */
bool GaussJordan(Dense &a, Dense &b) {
  const int n = a.n;
  // ipiv marks the columns already used as pivots, and indxr and indxc record where each pivot was
  // found, so that the row swaps can be undone on the columns at the end.
  std::vector<int> indxc(n + 1), indxr(n + 1), ipiv(n + 1, 0);
  for (int p = 1; p <= n; ++p) {
    double big = 0.0;
    int irow = 0, icol = 0;
    for (int r = 1; r <= n; ++r) {
      if (ipiv[r] == 1) continue;
      for (int c = 1; c <= n; ++c) {
        // Rows and columns that already supplied a pivot are left out. Because of >=, the last of
        // equal magnitudes in row by row order wins, and a remainder of zeros still selects a
        // position, which the zero pivot test below then rejects.
        if (ipiv[c] == 0 && std::fabs(E(a, r, c)) >= big) {
          big = std::fabs(E(a, r, c));
          irow = r;
          icol = c;
        } else if (ipiv[c] > 1) {
          return false;
        }
      }
    }
    if (icol == 0) return false;
    ipiv[icol] = ipiv[icol] + 1;
    // Swapping rows brings the pivot onto the diagonal at (icol, icol). The right-hand sides move
    // with it, whereas the columns stay put until the final loop.
    if (irow != icol) {
      SwapRows(a, irow, icol);
      SwapRows(b, irow, icol);
    }
    indxr[p] = irow;
    indxc[p] = icol;
    if (E(a, icol, icol) == 0.0) return false;
    const double inv = 1.0 / E(a, icol, icol);
    // The inverse grows in the storage of a. Putting 1 in the pivot's place before scaling leaves
    // the reciprocal there: a 1 x 1 matrix holding 4 becomes 1 * 0.25 = 0.25.
    E(a, icol, icol) = 1.0;
    for (int c = 1; c <= n; ++c) E(a, icol, c) = E(a, icol, c) * inv;
    for (int c = 1; c <= b.n; ++c) E(b, icol, c) = E(b, icol, c) * inv;
    for (int ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      // The factor must be saved before its element is cleared. The cleared element then takes
      // part in the loop and receives -inv * f, its entry of the growing inverse.
      const double f = E(a, ll, icol);
      E(a, ll, icol) = 0.0;
      for (int c = 1; c <= n; ++c) E(a, ll, c) = E(a, ll, c) - E(a, icol, c) * f;
      for (int c = 1; c <= b.n; ++c) E(b, ll, c) = E(b, ll, c) - E(b, icol, c) * f;
    }
  }
  // The column swaps undo the row swaps, so they must run from the last pivot to the first. In
  // forward order, overlapping swaps would leave the columns of the inverse permuted.
  for (int p = n; p >= 1; --p)
    if (indxr[p] != indxc[p]) SwapColumns(a, indxr[p], indxc[p]);
  return true;
}

/* Cholesky on the upper triangle; false when a pivot is not positive. */
bool Cholesky(Dense &a) {
  // Reads the input from the upper triangle and writes the factor below it, so asymmetry in the
  // input has no effect. For {4, 2; 2, 5}, p[1] is 2, the lower element is 2 / 2 = 1 and p[2] is
  // sqrt(5 - 1) = 2.
  const int n = a.n;
  std::vector<double> p(n + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      double s = E(a, i, j);
      // The products are subtracted from k = i - 1 down to 1. Counting upward gives the same sum
      // in exact arithmetic but may round differently.
      for (int k = i - 1; k >= 1; --k) s = s - E(a, i, k) * E(a, j, k);
      if (i == j) {
        // An exactly zero pivot is lifted to 1e-50 and accepted, so the 1 x 1 zero matrix yields
        // 1e-25. Negative values fail the next test, and so does NaN because the comparison is
        // negated.
        if (s == 0.0) s = 1e-50;
        if (!(s > 0.0)) return false;
        p[i] = std::sqrt(s);
      } else {
        E(a, j, i) = s / p[i];
      }
    }
  // The diagonal waits in p until now because the loops above still read the input's diagonal from
  // a. Clearing the upper triangle leaves a purely lower triangular factor.
  for (int i = 1; i <= n; ++i) {
    E(a, i, i) = p[i];
    for (int j = i + 1; j <= n; ++j) E(a, i, j) = 0.0;
  }
  return true;
}

// Dividing by the larger magnitude keeps the squared ratio at most 1, so large arguments do not
// overflow when squared. For 3 and 4 it is 4 * sqrt(0.5625 + 1) = 5. Two zeros return early,
// before a 0 / 0.
double Hypotenuse(double a, double b) {
  const double p = std::fabs(a), q = std::fabs(b);
  if (p > q) return p * std::sqrt((q / p) * (q / p) + 1.0);
  if (q == 0.0) return 0.0;
  return q * std::sqrt((p / q) * (p / q) + 1.0);
}

// Zero counts as positive, so a reflection whose leading element is 0 still gets a nonzero g from
// sqrt(s).
double Sgn(double x) { return x < 0.0 ? -1.0 : 1.0; }

/* The decomposition of a (m x n), in place: a becomes U, w(1..n) the
** singular values, v the n x n V.  False when a value does not converge. */
bool SVD(Dense &a, std::vector<double> &w, Dense &v, int sortFlag) {
  // Householder steps first reduce a to bidiagonal form, with the diagonal in w and the element
  // above w[i] in e[i]. The reflections are then multiplied out into v and a, and implicit QR
  // sweeps drive e to zero. The optional sort comes last. Index 0 of w and e is unused by the
  // results.
  const int m = a.m, n = a.n;
  std::vector<double> e(n + 1, 0.0);
  w.assign(n + 1, 0.0);
  v = {n, n, std::vector<double>(size_t(n) * n, 0.0)};
  double g = 0.0, scale = 0.0, anorm = 0.0, s, f, h;
  int l = 0;
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    // scale and g still hold the row step of the previous pass, so this must precede their reset.
    // On the first pass both are 0, which makes e[1] exactly 0.
    e[i] = scale * g;
    g = s = scale = 0.0;
    // A wide matrix has no rows for i > m. The step is skipped there and w[i] becomes 0.
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale = scale + std::fabs(E(a, k, i));
      if (scale != 0.0) {
        for (int k = i; k <= m; ++k) {
          E(a, k, i) = E(a, k, i) / scale;
          s = s + E(a, k, i) * E(a, k, i);
        }
        f = E(a, i, i);
        // g takes the sign opposite to f so that f - g adds magnitudes instead of cancelling. A
        // column (3, 4) has scale 7 and s = 25/49, hence g = -5/7 and w[i] = -5; the sign is
        // corrected after convergence.
        g = -Sgn(f) * std::sqrt(s);
        h = f * g - s;
        E(a, i, i) = f - g;
        for (int j = l; j <= n; ++j) {
          double t = 0.0;
          for (int k = i; k <= m; ++k) t = t + E(a, k, i) * E(a, k, j);
          for (int k = i; k <= m; ++k) E(a, k, j) = E(a, k, j) + (t / h) * E(a, k, i);
        }
        for (int k = i; k <= m; ++k) E(a, k, i) = E(a, k, i) * scale;
      }
    }
    w[i] = scale * g;
    g = s = scale = 0.0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale = scale + std::fabs(E(a, i, k));
      if (scale != 0.0) {
        for (int k = l; k <= n; ++k) {
          E(a, i, k) = E(a, i, k) / scale;
          s = s + E(a, i, k) * E(a, i, k);
        }
        f = E(a, i, l);
        g = -Sgn(f) * std::sqrt(s);
        h = f * g - s;
        E(a, i, l) = f - g;
        // The part of e beyond i serves as scratch for the row divided by h. This is harmless,
        // since each e[k] gets its real value when the outer loop reaches k.
        for (int k = l; k <= n; ++k) e[k] = E(a, i, k) / h;
        for (int j = l; j <= m; ++j) {
          double t = 0.0;
          for (int k = l; k <= n; ++k) t = t + E(a, j, k) * E(a, i, k);
          for (int k = l; k <= n; ++k) E(a, j, k) = E(a, j, k) + t * e[k];
        }
        for (int k = l; k <= n; ++k) E(a, i, k) = E(a, i, k) * scale;
      }
    }
    const double size = std::fabs(w[i]) + std::fabs(e[i]);
    // anorm is the largest |w[i]| + |e[i]| and sets the scale against which the iteration judges
    // elements negligible.
    if (size > anorm) anorm = size;
  }
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      // g is e[i + 1] from the pass before. For i > m that value is 0, since the row step was
      // skipped, so row i, which a wide matrix lacks, is not read.
      if (g != 0.0) {
        // Two successive divisions avoid forming the product E(a, i, l) * g, which could
        // underflow.
        for (int j = l; j <= n; ++j) E(v, j, i) = (E(a, i, j) / E(a, i, l)) / g;
        for (int j = l; j <= n; ++j) {
          double t = 0.0;
          for (int k = l; k <= n; ++k) t = t + E(a, i, k) * E(v, k, j);
          for (int k = l; k <= n; ++k) E(v, k, j) = E(v, k, j) + t * E(v, k, i);
        }
      }
      for (int j = l; j <= n; ++j) E(v, i, j) = E(v, j, i) = 0.0;
    }
    E(v, i, i) = 1.0;
    g = e[i];
    l = i;
  }
  // Runs backward so that each reflection is applied to columns already built. The count stops at
  // the smaller dimension because a has no diagonal elements beyond it.
  for (int i = std::min(m, n); i >= 1; --i) {
    l = i + 1;
    g = w[i];
    for (int j = l; j <= n; ++j) E(a, i, j) = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j <= n; ++j) {
        double t = 0.0;
        for (int k = l; k <= m; ++k) t = t + E(a, k, i) * E(a, k, j);
        f = (t / E(a, i, i)) * g;
        for (int k = i; k <= m; ++k) E(a, k, j) = E(a, k, j) + f * E(a, k, i);
      }
      for (int j = i; j <= m; ++j) E(a, j, i) = E(a, j, i) * g;
    } else {
      for (int j = i; j <= m; ++j) E(a, j, i) = 0.0;
    }
    E(a, i, i) = E(a, i, i) + 1.0;
  }
  // A value is negligible when adding it to anorm changes nothing: with anorm 1, 1e-17 vanishes
  // and 1e-15 does not.
  auto negligible = [&anorm](double q) { return !(std::fabs(q) + anorm != anorm); };
  for (int k = n; k >= 1; --k) {
    for (int its = 1;; ++its) {
      bool cancel = false;
      int nm = 0;
      // Looks upward for the start l of the block ending at k. e[l] is tested before w[nm], and
      // since e[1] is 0 the scan ends at l = 1 before w[0] would be consulted.
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        if (negligible(e[l])) break;
        if (negligible(w[nm])) {
          cancel = true;
          break;
        }
      }
      // w[nm] is negligible but e[l] is not, so rotations of column nm of U with columns l..k
      // remove e[l]. Starting with c = 0 and s = 1 moves e[l] into f and clears it; the loop stops
      // early once f itself is negligible.
      if (cancel) {
        double c = 0.0;
        s = 1.0;
        for (int i = l; i <= k; ++i) {
          f = s * e[i];
          e[i] = c * e[i];
          if (negligible(f)) break;
          g = w[i];
          h = Hypotenuse(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int j = 1; j <= m; ++j) {
            const double y = E(a, j, nm), z = E(a, j, i);
            E(a, j, nm) = y * c + z * s;
            E(a, j, i) = z * c - y * s;
          }
        }
      }
      double z = w[k];
      // e[k] has become negligible, so w[k] is final. A negative value is negated together with
      // its column of V, which leaves the product U * S * V' unchanged.
      if (l == k) {
        if (z < 0.0) {
          w[k] = -z;
          for (int r = 1; r <= n; ++r) E(v, r, k) = -E(v, r, k);
        }
        break;
      }
      // Tested after convergence, so a value may take 29 sweeps and must have converged by the
      // 30th look.
      if (its == 30) return false;
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = e[nm];
      h = e[k];
      // Derives the shift from the trailing 2 x 2 block. The factored differences of squares must
      // keep this form, as expanding them would round differently.
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Hypotenuse(f, 1.0);
      f = ((x - z) * (x + z) + h * (y / (f + Sgn(f) * g) - h)) / x;
      double c = 1.0;
      s = 1.0;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = e[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Hypotenuse(f, h);
        e[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y = y * c;
        for (int r = 1; r <= n; ++r) {
          const double p = E(v, r, j), q = E(v, r, i);
          E(v, r, j) = p * c + q * s;
          E(v, r, i) = q * c - p * s;
        }
        z = Hypotenuse(f, h);
        w[j] = z;
        // When both f and h are 0 there is no new rotation to compute, and c and s keep their
        // values from the rotation just applied to V.
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int r = 1; r <= m; ++r) {
          const double p = E(a, r, j), q = E(a, r, i);
          E(a, r, j) = p * c + q * s;
          E(a, r, i) = q * c - p * s;
        }
      }
      // The sweep's first pass stored a value in e[l], which lies outside the block, so it is
      // reset here. The leftover f and x become the block's last off-diagonal and diagonal
      // elements.
      e[l] = 0.0;
      e[k] = f;
      w[k] = x;
    }
  }
  // A single value must leave here: in the loop below ir would go from 1 to 0 and miss the ir == 1
  // exit.
  if (sortFlag != 1 || n <= 1) return true;
  auto copyColumn = [](Dense &to, int ct, const Dense &from, int cf) {
    for (int r = 1; r <= to.m; ++r) E(to, r, ct) = from.d[size_t(r - 1) + size_t(cf - 1) * from.m];
  };
  Dense tU = {m, 1, std::vector<double>(m)}, tV = {n, 1, std::vector<double>(n)};
  l = n / 2 + 1;
  int ir = n;
  // Heapsort with the smallest value at the root, so each removal sends the smallest to the end
  // and the order becomes descending. {2, 5, 3} turns into 5, 3, 2. Columns of U and V move with
  // their values through tU and tV.
  for (;;) {
    double t;
    if (l > 1) {
      l = l - 1;
      t = w[l];
      copyColumn(tU, 1, a, l);
      copyColumn(tV, 1, v, l);
    } else {
      t = w[ir];
      copyColumn(tU, 1, a, ir);
      copyColumn(tV, 1, v, ir);
      w[ir] = w[1];
      copyColumn(a, ir, a, 1);
      copyColumn(v, ir, v, 1);
      ir = ir - 1;
      if (ir == 1) {
        w[1] = t;
        copyColumn(a, 1, tU, 1);
        copyColumn(v, 1, tV, 1);
        break;
      }
    }
    int i = l, j = l + l;
    while (j <= ir) {
      // Equal children keep the left one, and the <= below stops at an equal value. These ties
      // decide the column order for repeated singular values, which shows in U and V even though w
      // looks the same.
      if (j < ir && w[j + 1] < w[j]) j = j + 1;
      if (t <= w[j]) break;
      w[i] = w[j];
      copyColumn(a, i, a, j);
      copyColumn(v, i, v, j);
      i = j;
      j = j + j;
    }
    w[i] = t;
    copyColumn(a, i, tU, 1);
    copyColumn(v, i, tV, 1);
  }
  return true;
}

/* op(x) * op(y), each dot product summed from k = 1 upward from 0.0. */
Dense Product(const Dense &x, bool tx, const Dense &y, bool ty) {
  auto at = [](const Dense &a, int r, int c) { return a.d[size_t(r - 1) + size_t(c - 1) * a.m]; };
  const int m = tx ? x.n : x.m, n = ty ? y.m : y.n, inner = tx ? x.m : x.n;
  Dense p = {m, n, std::vector<double>(size_t(m) * n)};
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= n; ++c) {
      // Starting from +0.0 matters to the bits: a sum whose only product is -0.0 comes out as
      // +0.0.
      double s = 0.0;
      for (int k = 1; k <= inner; ++k) s = s + (tx ? at(x, k, r) : at(x, r, k)) * (ty ? at(y, c, k) : at(y, k, c));
      E(p, r, c) = s;
    }
  return p;
}

/* S of a decomposition as the n x n record holds it. */
Dense DiagonalOf(const std::vector<double> &w) {
  // Element 0 of w is padding for 1-based indexing, so the order is one less than the vector's
  // length.
  const int n = int(w.size()) - 1;
  Dense s = {n, n, std::vector<double>(size_t(n) * n, 0.0)};
  for (int i = 1; i <= n; ++i) E(s, i, i) = w[i];
  return s;
}

struct Shape {
  int m; /* rows */
  int n; /* columns */
};

// Covers single elements, row and column vectors, square, tall and wide matrices. The wide ones
// reach the branches for i > m in the decomposition.
const Shape kShapes[] = {{1, 1}, {1, 4}, {4, 1}, {2, 2}, {3, 3}, {2, 5}, {5, 2},
                         {4, 4}, {6, 3}, {3, 6}, {7, 7}, {8, 5}, {5, 8}};
const InputKind kKinds[] = {UNIFORM_INPUT, SMALL_INTEGER, LOW_RANK};

} // namespace

TEST(NumbraAlgorithms, FactorisationsAgreeBitForBitWithTheirAlgorithms) {
  for (int n = 1; n <= 8; ++n)
    for (InputKind kind : kKinds)
      for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE("order " + std::to_string(n) + " kind " + std::to_string(kind));
        Matrix a = RandomInput(n, n, kind);
        Dense ref = FromRecord(a.get());
        double d = 0.0;
        const bool regular = LU(ref, &d);
        Matrix lu = Make(n, n);
        double parity = 0.0;
        MexCallResult r = mex_run([&] { parity = NUMBRA_LUDCMP(lu.get(), a.get()); });
        // The transcription also predicts failure: a false return must coincide with a reported
        // error, and outputs are compared only when both succeed.
        EXPECT_EQ(r.failed, !regular);
        if (regular) {
          EXPECT_TRUE(SameBits(lu.get(), ref));
          EXPECT_EQ(parity, d);
        }

        Dense inv = FromRecord(a.get());
        Matrix rhs = RandomInput(n, 3, UNIFORM_INPUT);
        Dense sol = FromRecord(rhs.get());
        const bool invertible = GaussJordan(inv, sol);
        Matrix gi = Make(n, n), gs = Make(n, 3);
        r = mex_run([&] { NUMBRA_GAUSSJORDAN(gi.get(), gs.get(), a.get(), rhs.get()); });
        EXPECT_EQ(r.failed, !invertible);
        if (invertible) {
          EXPECT_TRUE(SameBits(gi.get(), inv));
          EXPECT_TRUE(SameBits(gs.get(), sol));
        }

        // The positive definite matrix is drawn even when it is then replaced, so the generator
        // advances in both cases. The integer replacement need not be symmetric, which also checks
        // that only the upper triangle is used.
        Matrix spd = RandomSquare(n, SPD);
        if (kind == SMALL_INTEGER) spd = RandomInput(n, n, SMALL_INTEGER); /* often not definite */
        Dense chol = FromRecord(spd.get());
        const bool definite = Cholesky(chol);
        Matrix l = Make(n, n);
        r = mex_run([&] { NUMBRA_CHOLESKY(l.get(), spd.get()); });
        EXPECT_EQ(r.failed, !definite);
        if (definite) {
          EXPECT_TRUE(SameBits(l.get(), chol));
        }

        if (n > 3 && regular) {
          // Starts from the permutation sign and multiplies the pivots in from the first to the
          // last, since another order could round differently. Orders 2 and 3 have their known
          // answers in the next test.
          double det = d;
          for (int j = 1; j <= n; ++j) det = det * E(ref, j, j);
          Matrix scratch = Make(n, n);
          double got = 0.0;
          mex_run([&] { got = NUMBRA_DETERMINANT(a.get(), scratch.get()); });
          // Comparing bytes separates 0.0 from -0.0, which == would treat as equal.
          EXPECT_EQ(std::memcmp(&got, &det, sizeof det), 0);
        }
      }
}

TEST(NumbraAlgorithms, ClosedFormInversesDivideEachEntryByTheDeterminant) {
  // Known answers: the determinant and the inverse, row by row, of fixed
  // matrices with inexact entries, computed once with one division of each
  // cofactor by the determinant (|det| >= 1e-12, so no elimination).  A
  // reciprocal of the determinant multiplied in, or a cofactor's products
  // taken in another order, changes some of these bits.
  struct Case {
    int n;
    std::vector<double> rows;     /* input */
    double det;                   /* NUMBRA_DETERMINANT2 or 3 */
    std::vector<double> inverse;  /* NUMBRA_INVERSE_COPY */
  };
  // Hexadecimal literals give each double exactly. In the third case the determinant is 0.02 -
  // 0.18 = -0.16 and the first inverse entry is -0.2 / -0.16 = 1.25, whose final digit 1 is the
  // rounding being pinned down.
  const Case cases[] = {
      {2, {0.7, -1.3, 2.9, 0.11}, 0x1.ec6a7ef9db22dp+1,
       {0x1.d47ab5ab38a15p-6, 0x1.5a092eea1b48ap-2, -0x1.81f68cf16d337p-1, 0x1.74a76d99a73a8p-3}},
      {2, {1e-3, 3.7, -2.2, 5e2}, 0x1.147ae147ae148p+3,
       {0x1.cef684bda12f6p+5, -0x1.b684bda12f685p-2, 0x1.04bda12f684bep-2, 0x1.e573ac901e573p-14}},
      {2, {-0.1, 0.3, 0.6, -0.2}, -0x1.47ae147ae147ap-3,
       {0x1.4000000000001p+0, 0x1.e000000000001p+0, 0x1.e000000000001p+1, 0x1.4000000000001p-1}},
      {3, {0.3, 0.7, -1.1, 2.3, 0.13, 0.5, -0.9, 1.7, 0.29}, -0x1.5d2378ab0c88ap+2,
       {0x1.30f32fc52c22ap-3, 0x1.851e3ad7f303bp-2, -0x1.7228dbf983c35p-4, 0x1.a356ca775ad9ep-3, 0x1.5300084a07361p-3,
        0x1.f70e81ab5f777p-2, -0x1.79f310e562e6ap-1, 0x1.abf93ca4e63bbp-3, 0x1.26e389563996p-2}},
      {3, {1.1, -0.4, 0.9, 0.05, 2.6, -1.7, 3.3, 0.01, 0.8}, -0x1.93d21ff2e48e8p+1,
       {-0x1.54525cb11b5bbp-1, -0x1.ab2592fb58a9ep-4, 0x1.0d66ad3c7b3a1p-1, 0x1.ca77fd2d18a5dp+0, 0x1.532f89eafdd88p-1,
        -0x1.36c8f4921c092p-1, 0x1.5c1762ce5c0f1p+1, 0x1.b003f5ba2049ap-2, -0x1.d365078adbf5cp-1}},
      {3, {-7.5, 0.2, 1e-2, 0.6, 4.4, -0.35, 2.2, -9.1, 0.7}, 0x1.97a786c226824p-2,
       {-0x1.0e153886450ep-2, -0x1.291757c6e590dp-1, -0x1.253b9c74857e5p-2, -0x1.7e9e10138c805p+1, -0x1.a7c5de2ce29b2p+3,
        -0x1.a50a397d33e35p+2, -0x1.303ec31a4d088p+5, -0x1.54ab0d70994c8p+7, -0x1.4cc7dc80de3cp+6}},
  };
  // Each matrix goes through the general inverse and the one for its order, and both must give the
  // same expected bits.
  for (const Case &c : cases) {
    Matrix a = Make(c.n, c.n, c.rows), inverse = Make(c.n, c.n), entry = Make(c.n, c.n);
    double det = 0.0;
    ASSERT_FALSE(mex_run([&] {
      NUMBRA_INVERSE_COPY(inverse.get(), a.get());
      if (c.n == 2) {
        det = NUMBRA_DETERMINANT2(a.get());
        NUMBRA_INVERSE2_COPY(entry.get(), a.get());
      } else {
        det = NUMBRA_DETERMINANT3(a.get());
        NUMBRA_INVERSE3_COPY(entry.get(), a.get());
      }
    }).failed);
    EXPECT_EQ(det, c.det) << "order " << c.n << ", first entry " << c.rows[0];
    EXPECT_EQ(Rows(inverse), Shaped(c.n, c.n, c.inverse)) << "order " << c.n << ", first entry " << c.rows[0];
    EXPECT_EQ(Rows(entry), Shaped(c.n, c.n, c.inverse)) << "order " << c.n << ", first entry " << c.rows[0];
  }
}

TEST(NumbraAlgorithms, DecompositionAgreesBitForBitWithItsAlgorithm) {
  for (const Shape &shape : kShapes)
    for (InputKind kind : kKinds)
      for (int sortFlag : {0, 1})
        for (int trial = 0; trial < 3; ++trial) {
          SCOPED_TRACE(std::to_string(shape.m) + " x " + std::to_string(shape.n) + " kind " +
                       std::to_string(kind) + " sort " + std::to_string(sortFlag));
          Matrix a = RandomInput(shape.m, shape.n, kind);
          Dense u = FromRecord(a.get()), v;
          std::vector<double> w;
          ASSERT_TRUE(SVD(u, w, v, sortFlag));
          // U keeps the input's m x n shape even when the matrix is wide, while S and V are n x n.
          Matrix gu = Make(shape.m, shape.n), gs = Make(shape.n, shape.n), gv = Make(shape.n, shape.n);
          MexCallResult r = mex_run([&] { NUMBRA_SVD(gu.get(), gs.get(), gv.get(), a.get(), sortFlag); });
          ASSERT_FALSE(r.failed) << r.printed;
          EXPECT_TRUE(SameBits(gu.get(), u));
          EXPECT_TRUE(SameBits(gs.get(), DiagonalOf(w)));
          EXPECT_TRUE(SameBits(gv.get(), v));
        }
}

TEST(NumbraAlgorithms, PseudoInverseAndRankAgreeBitForBitWithTheirAlgorithms) {
  for (const Shape &shape : kShapes)
    for (InputKind kind : kKinds)
      for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE(std::to_string(shape.m) + " x " + std::to_string(shape.n) + " kind " + std::to_string(kind));
        const int m = shape.m, n = shape.n;
        Matrix a = RandomInput(m, n, kind);
        Dense u = FromRecord(a.get()), v;
        std::vector<double> w;
        // Sorting is off because the order of the singular values is the order in which the
        // products below are summed, and so affects their bits.
        ASSERT_TRUE(SVD(u, w, v, 0));

        double wmax = -1.0;
        for (int i = 1; i <= n; ++i)
          if (w[i] >= wmax) wmax = w[i];
        // The dimension is multiplied by the largest value before the small factor is applied. For
        // a dimension of 8 and a largest value of 2 the limit is 1e-16 * 16 = 1.6e-15. The rank
        // must be counted before w is overwritten with reciprocals.
        const double rankTol = 1e-16 * (double(std::max(m, n)) * wmax);
        int rank = 0;
        for (int i = 1; i <= n; ++i)
          if (w[i] > rankTol) rank++;

        double amax = std::fabs(w[1]);
        for (int i = 2; i <= n; ++i)
          if (std::fabs(w[i]) >= amax) amax = std::fabs(w[i]);
        const double tol = 1e-12 * (double(std::max(m, n)) * amax);
        // The <= covers the zero matrix: its tolerance is 0, so 0 <= 0 selects 0.0 and avoids a
        // division by zero.
        for (int i = 1; i <= n; ++i) w[i] = std::fabs(w[i]) <= tol ? 0.0 : 1.0 / w[i];
        // The reciprocals times U' form an n x m intermediate, and V multiplies it from the left.
        // The library leaves the same intermediate in its work record, so that is compared as
        // well.
        const Dense dummy = Product(DiagonalOf(w), false, u, true);
        const Dense pinv = Product(v, false, dummy, false);

        Matrix result = Make(n, m), work = Make(n, m);
        int got = -1;
        MexCallResult r = mex_run([&] {
          NUMBRA_PSEUDOINVERSE(result.get(), a.get(), work.get());
          got = NUMBRA_RANK(a.get());
        });
        ASSERT_FALSE(r.failed) << r.printed;
        EXPECT_TRUE(SameBits(result.get(), pinv));
        EXPECT_TRUE(SameBits(work.get(), dummy));
        EXPECT_EQ(got, rank);
      }
}

TEST(NumbraAlgorithms, FactorisationsCountInLocalsAndLeaveOtherCursorsAlone) {
  /* Make sets every cursor to -7.  The copies into a result step its i and
  ** j; nothing in these operations may step a cursor k, nor any cursor of
  ** an input, nor any cursor at all when no copy is made (in place). */
  const std::vector<double> rows = {0, 2, 1, 3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9}; /* needs row swaps */
  Matrix a = Make(4, 4, rows), lu = Make(4, 4), inv = Make(4, 4), sol = Make(4, 2), b = Make(4, 2);
  Matrix scratch = Make(4, 4), inPlace = Make(4, 4, rows), inPlace2 = Make(4, 4, rows);
  MexCallResult r = mex_run([&] {
    NUMBRA_LUDCMP(lu.get(), a.get());
    NUMBRA_GAUSSJORDAN(inv.get(), sol.get(), a.get(), b.get());
    NUMBRA_DETERMINANT(a.get(), scratch.get());
    NUMBRA_GAUSSJORDAN(inPlace.get(), nullptr, inPlace.get(), nullptr);
    NUMBRA_INVERSE(inPlace2.get());
  });
  ASSERT_FALSE(r.failed) << r.printed;
  // Inputs and in-place records must keep all three cursors. The separate results are checked for
  // k alone, because copying into them may move i and j.
  for (const NUMBRA *x : {a.get(), b.get(), inPlace.get(), inPlace2.get()}) {
    EXPECT_EQ(x->i, -7);
    EXPECT_EQ(x->j, -7);
    EXPECT_EQ(x->k, -7);
  }
  for (const NUMBRA *x : {lu.get(), inv.get(), sol.get(), scratch.get()}) EXPECT_EQ(x->k, -7);
}
