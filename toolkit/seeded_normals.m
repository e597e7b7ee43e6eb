function draws = seeded_normals (seed, periods)
  % SEEDED_NORMALS  The toolkit's seeded standard normal draws, period by period.
  %
  %   draws = seeded_normals (seed, periods) returns one row of four standard
  %   normal numbers for each element of periods (counted from 0): the rear
  %   and the front sensor's reading noise, then the noise of the wheel
  %   inputs u1 and u2.  seed and periods are whole numbers from 0 to
  %   2^53 - 1.  The draws depend only on the seed and the period: the same
  %   in any order, on any thread, process or host, and the same bits as
  %   the compiled loop's.
  %
  %   The uniform bits come from the counter-based generator Philox4x32-10
  %   (key: seed; counter: period and stream, 0 for the sensors and 1 for
  %   the wheels); the Box-Muller transform turns each block of four words
  %   into two normal numbers, computed with the toolkit's own logarithm,
  %   sine and cosine (basic double operations only), so no result depends
  %   on a mathematics library.
  %
  %   Example:
  %     d = seeded_normals (7, 0:999);
  %     [mean(d(:)), std(d(:))]          % near 0 and 1
  %
  %   See also wall_following.
  if nargin ~= 2
    error ('seeded_normals:nargin', 'seeded_normals: needs a seed and the periods');
  end
  check_count ('seed', seed, true);
  check_count ('periods', periods, false);
  periods = double (periods(:));
  n = numel (periods);
  key = uint64 ([mod(seed, 2^32), floor(seed / 2^32)]);
  counter_low = uint64 (mod (periods, 2^32));
  counter_high = uint64 (floor (periods / 2^32));
  draws = zeros (n, 4);
  for stream = 0:1
    block = philox ([counter_low, counter_high, repmat(uint64 (stream), n, 1), zeros(n, 1, 'uint64')], key);
    [z0, z1] = normal_pair (block);
    draws(:, 2 * stream + 1) = z0;
    draws(:, 2 * stream + 2) = z1;
  end
end

function check_count (name, value, scalar)
  ok = isnumeric (value) && isreal (value) && ~issparse (value) && all (value(:) >= 0) ...
       && all (value(:) <= 2^53 - 1) && all (floor (value(:)) == value(:));
  if scalar
    ok = ok && isscalar (value);
  end
  if ~ok
    error ('seeded_normals:input', 'seeded_normals: %s must be whole numbers from 0 to 2^53 - 1', name);
  end
end

function c = philox (c, key)
  % Ten rounds; the 32 x 32-bit products are exact in uint64.
  mask = uint64 (4294967295);
  multiplier0 = uint64 (3528531795);   % 0xD2511F53
  multiplier1 = uint64 (3449720151);   % 0xCD9E8D57
  weyl0 = uint64 (2654435769);         % 0x9E3779B9
  weyl1 = uint64 (3144134277);         % 0xBB67AE85
  k0 = key(1);
  k1 = key(2);
  for round = 1:10
    if round > 1
      k0 = bitand (k0 + weyl0, mask);
      k1 = bitand (k1 + weyl1, mask);
    end
    p0 = multiplier0 * c(:, 1);
    p1 = multiplier1 * c(:, 3);
    c = [bitxor(bitxor(bitshift(p1, -32), c(:, 2)), k0), bitand(p1, mask), ...
         bitxor(bitxor(bitshift(p0, -32), c(:, 4)), k1), bitand(p0, mask)];
  end
end

function [z0, z1] = normal_pair (block)
  u1 = uniform (block(:, 1), block(:, 2));
  u2 = uniform (block(:, 3), block(:, 4));
  radius = sqrt (-2 * own_log (u1));
  [c, s] = cos_sin_turns (u2);
  z0 = radius .* c;
  z1 = radius .* s;
end

function u = uniform (hi, lo)
  % The top 52 bits of hi:lo as (k + 0.5) / 2^52: exact, inside (0, 1).
  k = bitor (bitshift (hi, 20), bitshift (lo, -12));
  u = (double (k) + 0.5) * 2^-52;
end

function y = own_log (x)
  % log m = 2 atanh (s) for m in [sqrt(1/2), sqrt(2)), then the exponent.
  [m, e] = log2 (x);
  low = m < sqrt (0.5);
  m(low) = m(low) * 2;
  e(low) = e(low) - 1;
  s = (m - 1) ./ (m + 1);
  z = s .* s;
  total = zeros (size (x));
  for k = 11:-1:0
    total = total .* z + 1 / (2 * k + 1);
  end
  y = e * 0.6931471805599453 + 2 * s .* total;
end

function [c, s] = cos_sin_turns (t)
  % cos (2 pi t) and sin (2 pi t) from the octant of t and two Taylor series.
  quarters = 4 * t;
  quadrant = floor (quarters);
  f = quarters - quadrant;
  complement = f > 0.5;
  f(complement) = 1 - f(complement);
  x = f * 1.5707963267948966;
  z = x .* x;
  cos_sum = zeros (size (x));
  sin_sum = zeros (size (x));
  for k = 8:-1:0
    sign = 1 - 2 * mod (k, 2);
    cos_sum = cos_sum .* z + sign * (1 / factorial (2 * k));
    sin_sum = sin_sum .* z + sign * (1 / factorial (2 * k + 1));
  end
  c0 = cos_sum;
  s0 = x .* sin_sum;
  c1 = c0;
  c1(complement) = s0(complement);
  s0(complement) = c0(complement);
  c0 = c1;
  c = c0;
  s = s0;
  c(quadrant == 1) = -s0(quadrant == 1);
  s(quadrant == 1) = c0(quadrant == 1);
  c(quadrant == 2) = -c0(quadrant == 2);
  s(quadrant == 2) = -s0(quadrant == 2);
  c(quadrant == 3) = s0(quadrant == 3);
  s(quadrant == 3) = -c0(quadrant == 3);
end

%!test
%! % The first draws of seed 0, pinned to the bit: a change of the
%! % generator or the transform shows here and in the compiled loop's tests.
%! d = seeded_normals (0, 0);
%! expected = hex2num ({'bfbf1bcd549837c2'; 'bff599bbd8a9eda7'; '3ff1238695223c91'; '3fdaa3a53d259d41'});
%! assert (isequal (d, expected'));

%!test
%! % A pure function of seed and period: any order, any subset.
%! d = seeded_normals (42, 0:99);
%! e = seeded_normals (42, 99:-1:0);
%! assert (isequal (d, flipud (e)));
%! assert (isequal (d(51, :), seeded_normals (42, 50)));
%! assert (~isequal (d, seeded_normals (43, 0:99)));

%!test
%! d = seeded_normals (2^53 - 1, [0, 2^32, 2^53 - 1]);
%! assert (all (isfinite (d(:))));
%! assert (size (d), [3 4]);

%!error <seed> seeded_normals (-1, 0)
%!error <periods> seeded_normals (1, 0.5)
