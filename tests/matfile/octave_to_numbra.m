% A file Octave saves with -v4 reads back in the matrix library, by name and
% as the first variable, with the same shapes and bits.  No name below is a
% prefix of one saved before it, so each search finds its own variable.
peer = getenv('MATFILE_PEER');
work = tempname();
mkdir(work);
unwind_protect
  rand('state', 7);
  s.counting = reshape(1:12, 3, 4) / 7;
  s.specials = [0, -0, Inf, -Inf, NaN, NA, realmin, realmin / 4, -realmax, eps, pi, -1e-310];
  s.wide = (rand(17, 5) - 0.5) .* 10 .^ round(600 * rand(17, 5) - 300);
  s.a_name_of_thirty_characters_x = magic(4);
  s.empty = zeros(0, 3);
  s.scalar = 42;
  s.col = (1:100)';
  names = fieldnames(s);
  mat = fullfile(work, 'octave.mat');
  expected_file = fullfile(work, 'expected.txt');
  save('-v4', mat, '-struct', 's', names{:});
  write_expected(expected_file, s, names);
  [status, output] = system(sprintf('"%s" check "%s" "%s"', peer, mat, expected_file));
  if status ~= 0
    error('matfile_peer check failed (%d): %s', status, output);
  end
  printf('%d variables read back bit for bit\n', numel(names));

  % Complex and char variables between real ones: Octave writes the complex
  % ones with an imaginary part after the real one and the text as doubles
  % of type 1.  The real variables after them are found by name; the complex
  % ones are refused.
  m.before = [1 2; 3 4];
  m.z = [1+2i, -3.5-4i; 0.25i, 7];
  m.c = 'some text';
  m.zrow = complex (1:5, -(1:5));
  m.after = pi * (1:3)';
  m.crow = ['ab'; 'cd'];
  m.last = -0;
  mixed = fullfile(work, 'mixed.mat');
  order = fieldnames(m);
  save('-v4', mixed, '-struct', 'm', order{:});
  reals = {'before', 'after', 'last'};
  write_expected(expected_file, m, reals);
  [status, output] = system(sprintf('"%s" check "%s" "%s"', peer, mixed, expected_file));
  if status ~= 0
    error('matfile_peer check of the mixed file failed (%d): %s', status, output);
  end
  for name = {'z', 'zrow'}
    [status, output] = system(sprintf('"%s" refuse "%s" %s', peer, mixed, name{1}));
    if status ~= 0
      error('complex %s was not refused cleanly (%d): %s', name{1}, status, output);
    end
  end
  printf('real variables after complex and char ones found; complex ones refused\n');
unwind_protect_cleanup
  confirm_recursive_rmdir(false);
  rmdir(work, 's');
end_unwind_protect
