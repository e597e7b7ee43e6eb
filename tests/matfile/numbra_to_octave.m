% A file of several variables written by the matrix library loads in Octave
% with the same shapes and the same bits in every element.
peer = getenv('MATFILE_PEER');
work = tempname();
mkdir(work);
unwind_protect
  mat = fullfile(work, 'numbra.mat');
  expected_file = fullfile(work, 'expected.txt');
  [status, output] = system(sprintf('"%s" write "%s" "%s"', peer, mat, expected_file));
  if status ~= 0
    error('matfile_peer write failed (%d): %s', status, output);
  end
  expected = read_expected(expected_file);
  loaded = load('-v4', mat);
  if numel(fieldnames(loaded)) ~= numel(expected)
    error('%d variables loaded, %d written', numel(fieldnames(loaded)), numel(expected));
  end
  for k = 1:numel(expected)
    e = expected(k);
    if ~isfield(loaded, e.name)
      error('variable %s is missing', e.name);
    end
    x = loaded.(e.name);
    if ~isa(x, 'double') || ~isreal(x) || ~isequal(size(x), [e.rows e.cols])
      error('variable %s: %s %d x %d, expected real double %d x %d', e.name, class(x), ...
            rows(x), columns(x), e.rows, e.cols);
    end
    if ~isequal(typecast(x(:)', 'uint32'), e.words)
      error('variable %s: the bits of its elements differ', e.name);
    end
  end
  printf('%d variables loaded bit for bit\n', numel(expected));
unwind_protect_cleanup
  confirm_recursive_rmdir(false);
  rmdir(work, 's');
end_unwind_protect
