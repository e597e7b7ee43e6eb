% WRITE_EXPECTED  Lists variables of the workspace S in a file of expected values.
%   WRITE_EXPECTED(FILE, S, NAMES) writes one line "name rows columns bits ..."
%   per name, in the order given, each element's IEEE bits as 16
%   hexadecimal digits, column-major (the form read_expected reads).
function write_expected(file, s, names)
  out = fopen(file, 'w');
  for k = 1:numel(names)
    x = s.(names{k});
    fprintf(out, '%s %d %d', names{k}, rows(x), columns(x));
    if ~isempty(x)
      fprintf(out, ' %s', cellstr(num2hex(x(:))){:});
    end
    fprintf(out, '\n');
  end
  fclose(out);
end
