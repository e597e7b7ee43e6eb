% test_seeded_normals.m -- seeded_normals.m gives the compiled generator's
% draws to the last bit, on a table of seeds and periods that reach both
% 32-bit halves of the key and the counter.
program = getenv ('NOISE_DRAWS_BIN');
cases = [0, 0; 1, 0; 0, 1; 12345, 678; 2^32, 5; 2^32 + 7, 2^32 + 9; 2^53 - 1, 2^53 - 1; 987654321, 2^40];
args = sprintf (' %d %d', cases');
[status, text] = system ([program, args]);
if status ~= 0
  error ('noise_draws failed: %s', text);
end
expected = reshape (hex2num (strsplit (strtrim (text))), 4, [])';
failures = 0;
for k = 1:rows (cases)
  got = seeded_normals (cases(k, 1), cases(k, 2));
  if ~isequal (num2hex (got), num2hex (expected(k, :)))
    printf ('seed %d, period %d: %s, expected %s\n', cases(k, 1), cases(k, 2), ...
            strjoin (cellstr (num2hex (got))', ' '), strjoin (cellstr (num2hex (expected(k, :)))', ' '));
    failures = failures + 1;
  end
end
% Many periods at once give the same bits as one at a time.
block = seeded_normals (99, 0:4999);
if ~isequal (block(4001, :), seeded_normals (99, 4000))
  printf ('periods in a block differ from a single period\n');
  failures = failures + 1;
end
printf ('%d passed, %d failed\n', rows (cases) + 1 - failures, failures);
if failures > 0
  exit (1);
end
